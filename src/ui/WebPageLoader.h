// The part of a screen that shows one of the operator's pages: a white web view, the
// gray spinner over its centre, and the load itself (the address as given, every cache
// ignored, a 6-second time-out). The screen stays the web view's delegate and hands the
// load's start and end on here, so the spinner and the status bar's activity indicator
// follow the page the same way on every such screen.
#pragma once

#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/web/WebView.h"

#include <QPointer>
#include <QRectF>
#include <QString>

class View;

class WebPageLoader
{
public:
    explicit WebPageLoader(const QString &url) : m_url(url) {}
    // A screen that leaves while its page loads takes the activity indicator down with it.
    ~WebPageLoader();
    WebPageLoader(const WebPageLoader &) = delete;
    WebPageLoader &operator=(const WebPageLoader &) = delete;

    // Adds the web view with the given frame, then the spinner above it.
    void addTo(View *parent, const QRectF &frame, WebViewDelegate *delegate);
    // Does nothing before addTo, or once the web view is gone.
    void load();

    void loadDidStart();
    // A load that fails stops the same way: the page stays as far as it got.
    void loadDidStop();

    QString url() const { return m_url; }
    WebView *webView() const { return m_webView; }
    ActivityIndicatorView *activityView() const { return m_activityView; }

private:
    QString m_url;
    QPointer<WebView> m_webView;
    QPointer<ActivityIndicatorView> m_activityView;
    bool m_loading = false;
};
