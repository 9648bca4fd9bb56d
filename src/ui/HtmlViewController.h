// One of the operator's web pages, pushed with a title and a back button. The page is
// loaded once, when the view loads, with every cache ignored and a 6-second time-out;
// the spinner and the status bar's activity indicator run while it loads.
#pragma once

#include "ui/WebPageLoader.h"

#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/navigation/ViewController.h"
#include "platform/ui/web/WebView.h"

#include <QString>

class HtmlViewController : public ViewController, public WebViewDelegate
{
    Q_OBJECT
public:
    // title: the navigation title; url: loaded as given, with no escaping.
    HtmlViewController(const QString &title, const QString &url);
    ~HtmlViewController() override;

    void viewDidLoad() override;
    void customAppear();
    void getHTMLData();
    void handleBackItem();

    void webViewDidStartLoad(WebView *webView) override;
    void webViewDidFinishLoad(WebView *webView) override;
    void webView_didFailLoadWithError(WebView *webView, const QString &error) override;

    QString hHtmlUrl() const { return m_page.url(); }
    WebView *hWebView() const { return m_page.webView(); }
    ActivityIndicatorView *hActivityView() const { return m_page.activityView(); }

private:
    WebPageLoader m_page;
};
