// The service terms with the two answers "接受" and "拒绝". It is presented (inside a
// navigation stack of its own) on the first run and has no back button: the customer
// accepts, which dismisses it and tells pDelegate, or refuses, which ends the process.
#pragma once

#include "ui/EnterMapViewProtocol.h"
#include "ui/WebPageLoader.h"

#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/core/WeakDelegate.h"
#include "platform/ui/navigation/ViewController.h"
#include "platform/ui/web/WebView.h"

#include <QPointer>
#include <QString>
#include <functional>

class ProtocolViewController : public ViewController, public WebViewDelegate
{
    Q_OBJECT
public:
    // The terms under ProtocolPageTitle, with no page to load.
    ProtocolViewController();
    // title: the navigation title; url: loaded as given, with no escaping.
    ProtocolViewController(const QString &title, const QString &url);
    ~ProtocolViewController() override;

    EnterMapViewProtocol *pDelegate() const { return m_pDelegate.get(); }
    void setPDelegate(EnterMapViewProtocol *delegate) { m_pDelegate = delegate; }

    void viewDidLoad() override;
    void customAppear();
    void getHTMLData();
    void handleEnterPress();
    void handleRejectBtn();

    void webViewDidStartLoad(WebView *webView) override;
    void webViewDidFinishLoad(WebView *webView) override;
    void webView_didFailLoadWithError(WebView *webView, const QString &error) override;

    QString hHtmlUrl() const { return m_page.url(); }
    WebView *hWebView() const { return m_page.webView(); }
    ActivityIndicatorView *hActivityView() const { return m_page.activityView(); }
    Button *enterButton() const { return m_enterButton; }
    Button *rejectButton() const { return m_rejectButton; }

    // Refusing the terms ends the process through this one function. Tests put a
    // handler in its place (it receives the exit status); nullptr restores the real exit.
    static void exitProcess(int status);
    static void setExitHandlerForTesting(std::function<void(int status)> handler);

private:
    WebPageLoader m_page;
    WeakDelegate<EnterMapViewProtocol> m_pDelegate;
    QPointer<Button> m_enterButton;
    QPointer<Button> m_rejectButton;
};
