/*
 * Loads one page into a web view with a spinner. The owning screen forwards its delegate's start
 * and stop to loadDidStart and loadDidStop, which keep m_loading, the spinner and the system
 * activity indicator in step.
 */
#include "ui/WebPageLoader.h"

#include "platform/ui/application/Application.h"
#include "platform/ui/core/View.h"
#include "platform/ui/web/URLRequest.h"

#include <QUrl>

WebPageLoader::~WebPageLoader()
{
    // Only a load still running when the loader goes hides the indicator, so a finished load is
    // not turned off twice.
    if (m_loading)
        Application::sharedApplication().setNetworkActivityIndicatorVisible(false);
}

void WebPageLoader::addTo(View *parent, const QRectF &frame, WebViewDelegate *delegate)
{
    auto *web = new WebView(frame);
    web->setBackgroundColor(Qt::white);
    web->setDelegate(delegate);
    parent->addSubview(web);
    m_webView = web;

    auto *spinner = new ActivityIndicatorView(ActivityIndicatorViewStyle::Gray);
    spinner->setCenter(web->center());
    parent->addSubview(spinner);
    m_activityView = spinner;
}

void WebPageLoader::load()
{
    if (!m_webView)
        return;
    // The time-out is given as 6, and caching is bypassed on both the local and the remote side.
    const URLRequest request = URLRequest::requestWithURL_cachePolicy_timeoutInterval(
        QUrl(m_url), URLRequestCachePolicy::ReloadIgnoringLocalAndRemoteCacheData, 6);
    m_webView->loadRequest(request);
}

void WebPageLoader::loadDidStart()
{
    m_loading = true;
    Application::sharedApplication().setNetworkActivityIndicatorVisible(true);
    if (m_activityView)
        m_activityView->startAnimating();
}

void WebPageLoader::loadDidStop()
{
    m_loading = false;
    Application::sharedApplication().setNetworkActivityIndicatorVisible(false);
    if (m_activityView)
        m_activityView->stopAnimating();
}
