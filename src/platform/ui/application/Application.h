// The application object and its delegate hooks. prepareProcess() must run before the
// QApplication exists (it fixes the scale: one point is one device-independent pixel);
// didCreateQApplication() then sets the app font (a CJK sans, see there) and puts the
// keyboard navigation and the accessibility interfaces in place.
// ApplicationMain does both, runs didFinishLaunching, the event loop, then will-terminate.
#pragma once

#include "platform/ui/core/WeakDelegate.h"

#include <QString>
#include <QVariantMap>
#include <functional>

class Application;
class Window;

class ApplicationDelegate
{
public:
    virtual ~ApplicationDelegate() = default;
    virtual bool application_didFinishLaunchingWithOptions(Application *application, const QVariantMap &options)
    {
        return true;
    }
    virtual bool application_handleOpenURL(Application *application, const QString &url) { return false; }
    virtual bool application_openURL_sourceApplication_annotation(Application *application, const QString &url,
                                                                  const QString &sourceApplication,
                                                                  const QVariant &annotation)
    {
        return application_handleOpenURL(application, url);
    }
    virtual void applicationWillResignActive(Application *application) {}
    virtual void applicationDidEnterBackground(Application *application) {}
    virtual void applicationWillEnterForeground(Application *application) {}
    virtual void applicationDidBecomeActive(Application *application) {}
    virtual void applicationWillTerminate(Application *application) {}
};

class Application
{
public:
    static Application &sharedApplication();

    ApplicationDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(ApplicationDelegate *d) { m_delegate = d; }

    // Through the foundation's UrlOpener (recorded in tests).
    bool openURL(const QString &url);
    bool canOpenURL(const QString &url);
    // A URL handed to the app by another program: goes to the delegate's open-URL hook.
    bool handleIncomingURL(const QString &url, const QString &sourceApplication = QString());

    Window *keyWindow() const;
    // Kept by the window, which draws the status bar.
    bool isNetworkActivityIndicatorVisible() const;
    void setNetworkActivityIndicatorVisible(bool on);
    bool isStatusBarHidden() const;
    void setStatusBarHidden(bool on);

    // Lifecycle events (ApplicationMain sends them; tests may too).
    void finishLaunching(const QVariantMap &options = {});
    void terminate();

    static void prepareProcess();        // before QApplication
    static void didCreateQApplication(); // after it: fonts and palette
    // The process entry: makes the QApplication, the delegate and runs the loop.
    static int ApplicationMain(int argc, char **argv, std::function<ApplicationDelegate *()> makeDelegate);

private:
    Application() = default;
    WeakDelegate<ApplicationDelegate> m_delegate;
    bool m_terminated = false;
};
