#include "platform/ui/web/WebView.h"

#include "platform/foundation/SystemLog.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/core/PlatformUiLog.h"
#include "platform/ui/core/Style.h"
#include "platform/ui/navigation/NavigationBar.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/navigation/ViewController.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QFileInfo>
#include <QOpenGLContext>
#include <QPluginLoader>
#include <QPointer>
#include <QSurfaceFormat>
#include <QThread>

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

// The engine renders through an OpenGL context shared with Qt's global one, which it
// must find when its library loads. Asking Qt for it at start would cost every run a
// context that most never use, so it is made here, just before the module loads.
QOpenGLContext *makeShareContext()
{
    auto *context = new QOpenGLContext;
    context->setFormat(QSurfaceFormat::defaultFormat());
    context->create();
    return context;
}

WebEngineFactory *s_testFactory = nullptr;
constexpr double kStepInterval = 0.05;

} // namespace

// Brings the engine up in steps off the customer's way. Loading the module (the engine's
// libraries, and the OpenGL driver where contexts may be made off the main thread) takes
// a worker thread a few hundred milliseconds; the engine's start must run on the main
// thread and stalls it for about half a second, so it waits until no hold objects.
class WebEngineStart : public QObject
{
public:
    enum class Stage { Idle, LoadingModule, ModuleLoaded, Ready, Failed };

    static WebEngineStart &instance()
    {
        static QPointer<WebEngineStart> start;
        if (!start)
            start = new WebEngineStart(QCoreApplication::instance());
        return *start;
    }

    void request(std::function<bool()> hold)
    {
        if (m_stage == Stage::Ready || m_stage == Stage::Failed)
            return;
        if (hold)
            m_holds.push_back(std::move(hold));
        if (m_stage == Stage::Idle)
            begin();
    }
    void add(WebView *view) { m_views.append(view); }
    Stage stage() const { return m_stage; }
    WebEngineFactory *factory() const { return m_factory; }

    // Starts afresh with another factory; a module already loaded stays loaded.
    void reset()
    {
        if (m_worker)
            m_worker->wait();
        m_stage = Stage::Idle;
        m_factory = nullptr;
        m_holds.clear();
        m_views.clear();
        m_steps->invalidate();
    }

private:
    explicit WebEngineStart(QObject *parent) : QObject(parent), m_steps(new Timer(this)) {}
    ~WebEngineStart() override
    {
        // A library being loaded cannot be stopped; the process may not end under it.
        if (m_worker)
            m_worker->wait();
    }

    void begin()
    {
        if (s_testFactory) {
            m_stage = Stage::ModuleLoaded;
            scheduleSteps();
            return;
        }
        m_stage = Stage::LoadingModule;
        const bool contextOffMain = !qt_gl_global_share_context() && QOpenGLContext::supportsThreadedOpenGL();
        QThread *main = thread();
        QPointer<WebEngineStart> self(this);
        m_worker = QThread::create([self, main, contextOffMain, path = modulePath()] {
            QOpenGLContext *context = nullptr;
            if (contextOffMain) {
                context = makeShareContext();
                context->moveToThread(main);
            }
            QPluginLoader loader(path);
            const bool loaded = loader.load();
            const QString error = loader.errorString();
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, context, loaded, error] {
                    if (!self) {
                        delete context;
                        return;
                    }
                    self->moduleLoaded(context, loaded, error);
                },
                Qt::QueuedConnection);
        });
        m_worker->setParent(this);
        m_worker->start();
    }

    void moduleLoaded(QOpenGLContext *context, bool loaded, const QString &error)
    {
        if (context) {
            context->setParent(QCoreApplication::instance());
            if (!qt_gl_global_share_context())
                qt_gl_set_global_share_context(context);
        }
        if (!loaded) {
            fail(error);
            return;
        }
        m_stage = Stage::ModuleLoaded;
        scheduleSteps();
    }

    void scheduleSteps()
    {
        m_steps->scheduleWithTimeInterval(kStepInterval, true, [this] { step(); });
    }

    bool held() const
    {
        return std::any_of(m_holds.begin(), m_holds.end(), [](const std::function<bool()> &h) { return h(); });
    }

    // One main-thread step per call, so that a hold raised in between is heard.
    void step()
    {
        if (held())
            return;
        if (s_testFactory) {
            m_factory = s_testFactory;
        } else if (!qt_gl_global_share_context()) {
            qt_gl_set_global_share_context(makeShareContext());
            qt_gl_global_share_context()->setParent(QCoreApplication::instance());
            return;
        } else if (!m_factory) {
            QPluginLoader loader(modulePath());
            m_factory = qobject_cast<WebEngineFactory *>(loader.instance());
            if (!m_factory)
                fail(loader.errorString());
            return;
        }
        m_factory->start();
        m_steps->invalidate();
        m_stage = Stage::Ready;
        m_holds.clear();
        for (const QPointer<WebView> &view : std::exchange(m_views, {}))
            if (view)
                view->attachEngine(m_factory);
    }

    void fail(const QString &error)
    {
        SystemLog::log(
            lcPlatformUi(),
            QStringLiteral("WebView: the web engine could not be loaded (%1); pages will not load").arg(error));
        m_steps->invalidate();
        m_stage = Stage::Failed;
        m_factory = nullptr;
        m_holds.clear();
        for (const QPointer<WebView> &view : std::exchange(m_views, {}))
            if (view)
                view->engineUnavailable();
    }

    Stage m_stage = Stage::Idle;
    WebEngineFactory *m_factory = nullptr;
    Timer *m_steps;
    QPointer<QThread> m_worker;
    std::vector<std::function<bool()>> m_holds;
    QList<QPointer<WebView>> m_views;
};

void WebView::prepareEngine(std::function<bool()> holdWhile)
{
    WebEngineStart::instance().request(std::move(holdWhile));
}

bool WebView::isEngineReady()
{
    return WebEngineStart::instance().stage() == WebEngineStart::Stage::Ready;
}

void WebView::setEngineFactoryForTesting(WebEngineFactory *factory)
{
    s_testFactory = factory;
    WebEngineStart::instance().reset();
}

WebView::WebView(const QRectF &frame) : View(frame)
{
    setBackgroundColor(Style::standard().webView.background);
    WebEngineStart &start = WebEngineStart::instance();
    if (start.stage() == WebEngineStart::Stage::Ready) {
        attachEngine(start.factory());
        return;
    }
    if (start.stage() == WebEngineStart::Stage::Failed)
        return;
    start.add(this);
    start.request([self = QPointer<WebView>(this)] { return self && self->isSliding(); });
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

void WebView::attachEngine(WebEngineFactory *factory)
{
    m_engine = factory->createSurface(this);
    m_engine->onLoadStarted = [this] { started(); };
    m_engine->onLoadFinished = [this](bool ok) { finished(ok); };
    // The page joins the window only with something to show: until then this view's own
    // white stands in for it.
    m_engine->widget()->hide();
    layoutSubviews();
    if (auto load = std::exchange(m_pendingLoad, nullptr))
        load();
}

void WebView::engineUnavailable()
{
    if (!std::exchange(m_pendingLoad, nullptr))
        return;
    m_loading = false;
    if (WebViewDelegate *d = delegate())
        d->webView_didFailLoadWithError(this, QStringLiteral("the web engine is not available"));
}

void WebView::showPage()
{
    if (m_engine && m_engine->widget()->isHidden())
        m_engine->widget()->show();
}

bool WebView::isSliding() const
{
    const View *v = this;
    ViewController *owner = nullptr;
    while (v && !(owner = v->owningViewController()))
        v = v->superview();
    return owner && !owner->isAppeared() && isVisibleOnScreen();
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
    if (!owner || !owner->automaticallyAdjustsScrollViewInsets() || !(owner->edgesForExtendedLayout() & RectEdge::Top))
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
        if (WebEngineStart::instance().stage() == WebEngineStart::Stage::Failed) {
            if (WebViewDelegate *d = delegate())
                d->webView_didFailLoadWithError(this, QStringLiteral("the web engine is not available"));
            return;
        }
        // For the customer the page loads from now on; the engine takes it when it is there.
        m_pendingLoad = [this, request] { loadInEngine(request); };
        started();
        return;
    }
    loadInEngine(request);
}

void WebView::loadInEngine(const URLRequest &request)
{
    if (!m_timeout)
        m_timeout = new Timer(this);
    if (request.timeoutInterval > 0) {
        m_timeout->scheduleWithTimeInterval(request.timeoutInterval, false, [this] {
            if (!m_loading)
                return;
            m_engine->stop();
            m_loading = false;
            showPage(); // as far as it got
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
    else if (WebEngineStart::instance().stage() != WebEngineStart::Stage::Failed)
        m_pendingLoad = [this, html, baseUrl] { m_engine->setHtml(html, baseUrl); };
}

void WebView::stopLoading()
{
    if (m_timeout)
        m_timeout->invalidate();
    if (m_pendingLoad) {
        m_pendingLoad = nullptr;
        m_loading = false;
    }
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
    showPage();
    WebViewDelegate *d = delegate();
    if (!d)
        return;
    if (ok)
        d->webViewDidFinishLoad(this);
    else
        d->webView_didFailLoadWithError(this, QStringLiteral("The page could not be loaded."));
}
