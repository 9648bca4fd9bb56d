#include "platform/ui/WebView.h"

#include "platform/foundation/SystemLog.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/PlatformUiLog.h"
#include "platform/ui/ViewController.h"

#include <algorithm>

#include <QCoreApplication>
#include <QFileInfo>
#include <QOpenGLContext>
#include <QPluginLoader>
#include <QSurfaceFormat>

// Qt's own global share context, which it makes at start only when asked to.
QOpenGLContext *qt_gl_global_share_context();
void qt_gl_set_global_share_context(QOpenGLContext *context);

namespace {

QString modulePath()
{
    // Installed, under lib/verolt/ beside the executable's bin/; beside the executable in
    // the build tree; where the build put it otherwise.
    const QString appDir = QCoreApplication::applicationDirPath();
    for (const QString &candidate :
         {appDir + QStringLiteral("/" VEROLT_WEBENGINE_MODULE_FROM_BIN "/" VEROLT_WEBENGINE_MODULE_NAME),
          appDir + QStringLiteral("/" VEROLT_WEBENGINE_MODULE_NAME)}) {
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    return QStringLiteral(VEROLT_WEBENGINE_MODULE_PATH);
}

// Loads the web engine the first time a page is needed. The engine renders through
// an OpenGL context shared with Qt's global one and reads it as its library loads;
// asking Qt for it at start would cost every run a context that most never use.
WebEngineFactory *engineFactory()
{
    static WebEngineFactory *factory = nullptr;
    static bool tried = false;
    if (tried)
        return factory;
    tried = true;
    if (!qt_gl_global_share_context()) {
        auto *context = new QOpenGLContext(QCoreApplication::instance());
        context->setFormat(QSurfaceFormat::defaultFormat());
        context->create();
        qt_gl_set_global_share_context(context);
    }
    QPluginLoader loader(modulePath());
    factory = qobject_cast<WebEngineFactory *>(loader.instance());
    if (!factory)
        SystemLog::log(lcPlatformUi(), QStringLiteral("WebView: the web engine could not be loaded (%1); pages will not load")
                           .arg(loader.errorString()));
    return factory;
}

} // namespace

WebView::WebView(const QRectF &frame) : View(frame)
{
    setBackgroundColor(Qt::white);
    WebEngineFactory *factory = engineFactory();
    if (!factory)
        return;
    m_engine = factory->createSurface(this);
    m_engine->onLoadStarted = [this] { started(); };
    m_engine->onLoadFinished = [this](bool ok) { finished(ok); };
    m_engine->widget()->show();
    layoutSubviews();
}

WebView::~WebView()
{
    // The engine's widget goes with this view's children, after this body: nothing may
    // call back into a view that is half gone.
    if (m_engine) {
        m_engine->onLoadStarted = nullptr;
        m_engine->onLoadFinished = nullptr;
    }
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
