#include "platform/ui/WebView.h"

#include "platform/foundation/SystemLog.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/ViewController.h"

#include <algorithm>

#include <QCoreApplication>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {

// One profile for every page of the app: kept in memory only, with no HTTP cache, so
// that nothing cached can answer a page the screens ask to load afresh (emptying a
// cache right before a load stalls the load in a fresh profile). A failed load shows
// nothing rather than the engine's own error page; the screen reports the failure.
QWebEngineProfile *sharedProfile()
{
    static QPointer<QWebEngineProfile> profile;
    if (!profile) {
        profile = new QWebEngineProfile(QCoreApplication::instance());
        profile->setHttpCacheType(QWebEngineProfile::NoCache);
        profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        profile->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    }
    return profile;
}

} // namespace

WebView::WebView(const QRectF &frame) : View(frame)
{
    setBackgroundColor(Qt::white);
    // The engine needs shared GL contexts, set before the application object existed.
    if (!QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts)) {
        SystemLog::log(QStringLiteral("WebView: the web engine needs Application::prepareProcess() before the QApplication; pages will not load"));
        return;
    }
    m_engine = new QWebEngineView(this);
    m_engine->setPage(new QWebEnginePage(sharedProfile(), m_engine));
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
    if (!m_engine)
        return;
    QRectF page = bounds();
    page.setTop(std::min(page.bottom(), page.top() + topBarsOverlap()));
    m_engine->setGeometry(page.toRect());
}

void WebView::didMoveToWindow()
{
    View::didMoveToWindow();
    layoutSubviews();
}

double WebView::topBarsOverlap() const
{
    // The page's top in its screen's view.
    double y = 0;
    const View *v = this;
    ViewController *owner = nullptr;
    while (v && !(owner = v->owningViewController())) {
        y += v->frame().y();
        v = v->superview();
    }
    // Only a screen laid out under the bars starts at the top of its stack's view.
    if (!owner || !owner->automaticallyAdjustsScrollViewInsets()
        || !(owner->edgesForExtendedLayout() & RectEdge::Top))
        return 0;
    NavigationController *nav = owner->navigationController();
    if (!nav || nav->isNavigationBarHidden())
        return 0;
    // The bar where the stack puts it (it stays below the status bar's place even while
    // the status bar is hidden).
    return std::max(0.0, nav->navigationBar()->frame().bottom() - y);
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
