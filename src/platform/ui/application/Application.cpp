#include "platform/ui/application/Application.h"
#include "platform/ui/core/Style.h"

#include "platform/foundation/SystemLog.h"
#include "platform/foundation/UrlOpener.h"
#include "platform/ui/application/Accessibility.h"
#include "platform/ui/application/KeyboardNavigation.h"
#include "platform/ui/core/Font.h"
#include "platform/ui/core/PlatformUiLog.h"
#include "platform/ui/navigation/Window.h"

#include <QApplication>
#include <QFontDatabase>
#include <malloc.h>

Application &Application::sharedApplication()
{
    static Application app;
    return app;
}

bool Application::openURL(const QString &url)
{
    return UrlOpener::openURL(url);
}
bool Application::canOpenURL(const QString &url)
{
    return UrlOpener::canOpenURL(url);
}

bool Application::handleIncomingURL(const QString &url, const QString &sourceApplication)
{
    ApplicationDelegate *d = m_delegate.get();
    if (!d)
        return false;
    if (!sourceApplication.isNull())
        return d->application_openURL_sourceApplication_annotation(this, url, sourceApplication, QVariant());
    return d->application_handleOpenURL(this, url);
}

Window *Application::keyWindow() const
{
    return Window::keyWindow();
}

bool Application::isNetworkActivityIndicatorVisible() const
{
    return Window::statusBarState().networkActivity;
}

void Application::setNetworkActivityIndicatorVisible(bool on)
{
    Window::StatusBarState state = Window::statusBarState();
    state.networkActivity = on;
    Window::setStatusBarState(state);
}

bool Application::isStatusBarHidden() const
{
    return Window::statusBarState().hidden;
}

void Application::setStatusBarHidden(bool on)
{
    Window::StatusBarState state = Window::statusBarState();
    state.hidden = on;
    Window::setStatusBarState(state);
}

void Application::finishLaunching(const QVariantMap &options)
{
    m_terminated = false;
    if (ApplicationDelegate *d = m_delegate.get()) {
        d->application_didFinishLaunchingWithOptions(this, options);
        d->applicationDidBecomeActive(this);
    }
}

void Application::terminate()
{
    if (m_terminated)
        return;
    m_terminated = true;
    if (ApplicationDelegate *d = m_delegate.get()) {
        d->applicationWillResignActive(this);
        d->applicationWillTerminate(this);
    }
}

void Application::prepareProcess()
{
    // Two malloc arenas, before any thread starts: glibc gives each new thread an arena
    // of its own, and the short-lived threads of network, disk and web work leave a few
    // live blocks in each, which pin their pages for good; over a long day the process
    // then only grows.
    mallopt(M_ARENA_MAX, 2);
    // A point is a device-independent pixel: Qt scales the window to the screen (two
    // device pixels a point on a 192-dpi screen), and a 1.5x screen gets 1.5, not 2.
    // Logical sizes stay at 96 dpi, so a point never grows twice.
    QCoreApplication::setAttribute(Qt::AA_Use96Dpi);
    if (qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR_ROUNDING_POLICY"))
        QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
}

void Application::didCreateQApplication()
{
    // Every text of the app is Chinese: a CJK sans when the machine has one. WenQuanYi
    // Micro Hei comes first for what it costs: one TrueType face, from which bold is
    // synthesized, against Noto Sans CJK's two CFF collections (regular and bold), which
    // take about 3.5 MiB each the first time a screen draws with them.
    const QStringList families = QFontDatabase::families();
    QString family;
    for (const QString &want : {QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                                QStringLiteral("Noto Sans SC"), QStringLiteral("Droid Sans Fallback")}) {
        if (families.contains(want)) {
            family = want;
            break;
        }
    }
    if (family.isEmpty()) {
        SystemLog::log(lcPlatformUi(), QStringLiteral("Application: no CJK font found; Chinese text may not render"));
        family = QApplication::font().family();
    }
    Font::setSystemFamily(family);
    QFont f = Font::systemFontOfSize(Style::standard().applicationFontSize);
    QApplication::setFont(f);
    KeyboardNavigation::install();
    Accessibility::install();
}

int Application::ApplicationMain(int argc, char **argv, std::function<ApplicationDelegate *()> makeDelegate)
{
    prepareProcess();
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Verolt"));
    // Lets the desktop match the window to its menu entry (and icon).
    QGuiApplication::setDesktopFileName(QStringLiteral("verolt"));
    didCreateQApplication();
    Application &app = sharedApplication();
    std::unique_ptr<ApplicationDelegate> delegate(makeDelegate ? makeDelegate() : nullptr);
    // A maker that makes nothing has said why (a bad command line): there is nothing to run.
    if (makeDelegate && !delegate)
        return 1;
    app.setDelegate(delegate.get());
    QObject::connect(&qapp, &QCoreApplication::aboutToQuit, [&app] { app.terminate(); });
    app.finishLaunching();
    const int rc = qapp.exec();
    app.terminate();
    app.setDelegate(nullptr);
    return rc;
}
