// The application delegate: start-up (map kit, messaging app, the window with its four
// tabs, the first-run guide), the messaging app's answers, the map tab's refresh on
// every tap of its tab, and the empty data store opened when the process ends.
#pragma once

#include "platform/services/MessagingSdk.h"
#include "platform/ui/application/Application.h"
#include "platform/ui/navigation/TabBarController.h"

#include <QObject>
#include <QPointer>
#include <QSqlDatabase>
#include <QUrl>
#include <memory>

class MapKitManager;
class QSqlError;
class Window;

class AppDelegate : public QObject,
                    public ApplicationDelegate,
                    public MessagingSdkDelegate,
                    public TabBarControllerDelegate
{
    Q_OBJECT
public:
    // mapKitKey: the key the map kit is started with (the build's, unless a test says).
    explicit AppDelegate(const QString &mapKitKey = QString(), QObject *parent = nullptr);
    ~AppDelegate() override;

    bool application_didFinishLaunchingWithOptions(Application *application, const QVariantMap &options) override;
    bool application_handleOpenURL(Application *application, const QString &url) override;
    bool application_openURL_sourceApplication_annotation(Application *application, const QString &url,
                                                          const QString &sourceApplication,
                                                          const QVariant &annotation) override;
    void applicationWillResignActive(Application *application) override;
    void applicationDidEnterBackground(Application *application) override;
    void applicationWillEnterForeground(Application *application) override;
    void applicationDidBecomeActive(Application *application) override;
    void applicationWillTerminate(Application *application) override;

    // The messaging app's answer to a share.
    void onResp(const MessagingResponse &response) override;

    bool tabBarController_shouldSelectViewController(TabBarController *tabBarController,
                                                     ViewController *viewController) override;
    void tabBarController_didSelectViewController(TabBarController *tabBarController,
                                                  ViewController *viewController) override;
    void tabBarController_willBeginCustomizingViewControllers(TabBarController *tabBarController,
                                                              const QList<ViewController *> &viewControllers) override;
    void tabBarController_willEndCustomizingViewControllers_changed(TabBarController *tabBarController,
                                                                    const QList<ViewController *> &viewControllers,
                                                                    bool changed) override;
    void tabBarController_didEndCustomizingViewControllers_changed(TabBarController *tabBarController,
                                                                   const QList<ViewController *> &viewControllers,
                                                                   bool changed) override;

    Window *window() const { return m_window.get(); }
    TabBarController *aTabbarcontroller() const { return m_tabs; }
    MapKitManager *aMapManager() const { return m_mapManager.get(); }

    // The data store: an SQLite file "vurizoZevova.sqlite" in Documents, holding no
    // entity; opened (and so created) on first use. An invalid connection when it
    // could not be opened.
    QSqlDatabase persistentStoreCoordinator();
    // Exists when the store could be opened.
    bool managedObjectContext();
    void saveContext();
    QUrl applicationDocumentsDirectory() const;

private:
    void logUnresolvedError(const QSqlError &error, const QString &path);

    QString m_mapKitKey;
    std::unique_ptr<MapKitManager> m_mapManager;
    std::unique_ptr<Window> m_window;
    QPointer<TabBarController> m_tabs;
    const QString m_storeConnection;
    bool m_storeTried = false;
    bool m_storeOpen = false;
};
