#include "platform/ui/WebView.h"

#include "platform/foundation/SystemLog.h"
#include "platform/foundation/Timer.h"

#include <QCoreApplication>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

WebView::WebView(const QRectF &frame) : View(frame)
{
    setBackgroundColor(Qt::white);
    // The engine needs shared GL contexts, set before the application object existed.
    if (!QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts)) {
        SystemLog::log(QStringLiteral("WebView: the web engine needs Application::prepareProcess() before the QApplication; pages will not load"));
        return;
    }
    m_engine = new QWebEngineView(this);
    m_engine->setProperty("verolt_own_mouse", true);
    m_engine->setContextMenuPolicy(Qt::NoContextMenu);
    connect(m_engine, &QWebEngineView::loadStarted, this, [this] { started(); });
    connect(m_engine, &QWebEngineView::loadFinished, this, [this](bool ok) { finished(ok); });
    m_engine->show();
    layoutSubviews();
}

WebView::~WebView()
{
    if (m_timeout)
        m_timeout->invalidate();
}

void WebView::layoutSubviews()
{
    if (m_engine)
        m_engine->setGeometry(QRectF(bounds()).toRect());
}

void WebView::loadRequest(const URLRequest &request)
{
    m_request = request;
    QPointer<WebView> self(this);
    if (WebViewDelegate *d = delegate(); d && !d->webView_shouldStartLoadWithRequest(this, request))
        return;
    if (!self)
        return;
    if (!m_engine) {
        if (WebViewDelegate *d = delegate())
            d->webView_didFailLoadWithError(this, QStringLiteral("the web engine is not available"));
        return;
    }
    if (request.cachePolicy != URLRequestCachePolicy::UseProtocolCachePolicy) {
        // Ignoring the caches: nothing cached may answer, so the cache is emptied and
        // the page is fetched anew.
        QWebEngineProfile *profile = m_engine->page()->profile();
        profile->clearHttpCache();
    }
    if (!m_timeout)
        m_timeout = new Timer(this);
    if (request.timeoutInterval > 0) {
        m_timeout->scheduleWithTimeInterval(request.timeoutInterval, false, [this] {
            if (!m_loading)
                return;
            m_engine->stop();
            m_loading = false;
            if (WebViewDelegate *d = delegate())
                d->webView_didFailLoadWithError(this, QStringLiteral("The request timed out."));
        });
    }
    m_engine->load(request.url);
}

void WebView::loadHTMLString_baseURL(const QString &html, const QUrl &baseUrl)
{
    m_request = URLRequest::requestWithURL(baseUrl);
    if (m_engine)
        m_engine->setHtml(html, baseUrl);
}

void WebView::stopLoading()
{
    if (m_timeout)
        m_timeout->invalidate();
    if (m_engine)
        m_engine->stop();
}

void WebView::reload()
{
    if (m_engine)
        m_engine->reload();
}

void WebView::started()
{
    if (m_loading)
        return;
    m_loading = true;
    if (WebViewDelegate *d = delegate())
        d->webViewDidStartLoad(this);
}

void WebView::finished(bool ok)
{
    if (!m_loading)
        return; // a load already reported (timed out or stopped)
    m_loading = false;
    if (m_timeout)
        m_timeout->invalidate();
    WebViewDelegate *d = delegate();
    if (!d)
        return;
    if (ok)
        d->webViewDidFinishLoad(this);
    else
        d->webView_didFailLoadWithError(this, QStringLiteral("The page could not be loaded."));
}
