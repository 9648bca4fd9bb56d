/*
 * Starts the application: it stores the screen bounds, registers the messaging app, starts the map
 * kit, and builds a window whose root is a tab controller of four navigation stacks, pushing the
 * guide onto the map stack on first run. After launch, the delegate shows an alert for each share
 * result from the messaging app, refreshes the map list when the map tab is chosen, and logs tab
 * customizing. The SQLite store is opened lazily by persistentStoreCoordinator, at most once per
 * delegate; managedObjectContext and saveContext only trigger that opening.
 */
#include "app/AppDelegate.h"

#include "app/AppLog.h"
#include "config/FlatUI.h"
#include "config/Settings.h"
#include "net/RunTimeShare.h"
#include "ordering/MapViewController.h"
#include "ordering/SubmitOrderViewController.h"
#include "orders/OrderViewController.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/SystemLog.h"
#include "platform/map/MapKitManager.h"
#include "platform/ui/core/Appearance.h"
#include "platform/ui/core/Screen.h"
#include "platform/ui/dialogs/AlertView.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/navigation/Window.h"
#include "service/GuideViewController.h"
#include "service/MoreViewController.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace {

// The version the application bundle declares for people (its short version string).
const QString kShortVersionString = ClientVersionString;
// The file name is appended directly to the Documents path in persistentStoreCoordinator.
const QString kStoreFileName = QStringLiteral("vurizoZevova.sqlite");

// Holds the title and message of the alert shown for one share result.
struct ShareOutcome
{
    QString title;
    QString message;
};

// Maps a messaging error code to its alert text; any code not listed, including unknown ones, gets
// the default pair.
ShareOutcome shareOutcomeFor(int errCode)
{
    switch (errCode) {
    case MessagingError::Ok: return {QStringLiteral("成功"), QStringLiteral("分享成功")};
    case MessagingError::Cancelled: return {QStringLiteral("错误"), QStringLiteral("取消分享！")};
    case MessagingError::SendFailed: return {QStringLiteral("错误"), QStringLiteral("发送失败！")};
    case MessagingError::AuthDenied: return {QStringLiteral("错误"), QStringLiteral("授权失败！")};
    case MessagingError::Unsupported: return {QStringLiteral("错误"), QStringLiteral("微信不支持！")};
    default: return {QStringLiteral("错误"), QStringLiteral("出错！")};
    }
}

// Builds the class names of the given controllers for the log, writing (null) for null entries; an
// empty list gives "()".
QString describe(const QList<ViewController *> &controllers)
{
    QStringList names;
    for (ViewController *c : controllers)
        names << (c ? QString::fromLatin1(c->metaObject()->className()) : QStringLiteral("(null)"));
    return QStringLiteral("(%1)").arg(names.join(QStringLiteral(", ")));
}

NavigationController *stackWithRoot(ViewController *root)
{
    return new NavigationController(root);
}

} // namespace

// A null key falls back to the build's MapKitKey, while an empty but non-null key is kept as
// given. The connection name ends in this object's address in hex, so each delegate in a process
// gets its own QSqlDatabase connection name.
AppDelegate::AppDelegate(const QString &mapKitKey, QObject *parent)
    : QObject(parent),
      m_mapKitKey(mapKitKey.isNull() ? MapKitKey : mapKitKey),
      m_storeConnection(QStringLiteral("vurizoZevova-%1").arg(quintptr(this), 0, 16))
{
}

// The window is released first. Then the store connection, if it was ever added, is fetched
// without opening, closed and removed from Qt's registry.
AppDelegate::~AppDelegate()
{
    m_window.reset();
    if (QSqlDatabase::contains(m_storeConnection)) {
        QSqlDatabase::database(m_storeConnection, false).close();
        QSqlDatabase::removeDatabase(m_storeConnection);
    }
}

bool AppDelegate::application_didFinishLaunchingWithOptions(Application *application, const QVariantMap &options)
{
    // The screen bounds go into RunTimeShare before any controller is built.
    const QRectF screen = Screen::mainScreen().bounds();
    RunTimeShare::sharedInstance().setMainRect(screen);

    MessagingSdk::registerApp(MessagingAppID);

    m_mapManager = std::make_unique<MapKitManager>();
    // A refused key is only logged; launch goes on.
    if (!m_mapManager->start(m_mapKitKey, nullptr))
        SystemLog::log(lcApp(), QStringLiteral("MapKitManager start failed: the map kit refused its key"));

    m_window = std::make_unique<Window>(screen);
    m_window->setBackgroundColor(Qt::white);

    auto *mapNav = stackWithRoot(new MapViewController());
    auto *submitNav = stackWithRoot(new SubmitOrderViewController());
    auto *ordersNav = stackWithRoot(new OrderViewController());
    auto *moreNav = stackWithRoot(new MoreViewController());

    // The tab order is map, submit order, orders, more. The delegate is set so that tab taps reach
    // tabBarController_didSelectViewController.
    auto *tabs = new TabBarController();
    tabs->setViewControllers({mapNav, submitNav, ordersNav, moreNav});
    m_tabs = tabs;
    m_window->setRootViewController(tabs);
    tabs->setDelegate(this);

    Appearance::navigationBar().setBarTintColor(FlatUI::customNavigationBarTintColor());
    Appearance::tabBar().setBarTintColor(FlatUI::customTabbarBarTintColor());

    // On first run the guide is pushed onto the map stack with the tab bar hidden, before the
    // window is shown.
    if (RunTimeShare::sharedInstance().isFirstTimeRun()) {
        auto *guide = new GuideViewController();
        guide->setHidesBottomBarWhenPushed(true);
        mapNav->pushViewController_animated(guide, true);
    }

    m_window->makeKeyAndVisible();
    SystemLog::log(lcApp(), QStringLiteral("DEV_CURRENT_VERSION:%1").arg(kShortVersionString));
    // Launch reports success on every path, even when the map kit refused its key.
    return true;
}

// Hands the URL to MessagingSdk with this object as delegate, whose onResp shows share results.
bool AppDelegate::application_handleOpenURL(Application *, const QString &url)
{
    return MessagingSdk::handleOpenURL(url, this);
}

bool AppDelegate::application_openURL_sourceApplication_annotation(Application *, const QString &url, const QString &,
                                                                   const QVariant &)
{
    return MessagingSdk::handleOpenURL(url, this);
}

void AppDelegate::applicationWillResignActive(Application *) {}
void AppDelegate::applicationDidEnterBackground(Application *) {}
void AppDelegate::applicationWillEnterForeground(Application *) {}
void AppDelegate::applicationDidBecomeActive(Application *) {}

// Termination only opens the store, through saveContext.
void AppDelegate::applicationWillTerminate(Application *)
{
    saveContext();
}

void AppDelegate::onResp(const MessagingResponse &response)
{
    // Answers of any other kind are ignored.
    if (response.kind != MessagingResponse::Kind::SendMessage)
        return;
    const ShareOutcome outcome = shareOutcomeFor(response.errCode);
    auto *alert = new AlertView(outcome.title, outcome.message, nullptr, QStringLiteral("完成"));
    alert->show();
}

bool AppDelegate::tabBarController_shouldSelectViewController(TabBarController *, ViewController *)
{
    return true;
}

void AppDelegate::tabBarController_didSelectViewController(TabBarController *, ViewController *viewController)
{
    // Only the map tab's own root refreshes: not under the guide, nor under a pushed screen.
    if (auto *nav = qobject_cast<NavigationController *>(viewController)) {
        // Tabs that are not navigation stacks, and stacks whose top is not a MapViewController,
        // are skipped.
        if (auto *map = qobject_cast<MapViewController *>(nav->topViewController()))
            map->reflashDriverListInfo();
    }
    // The selection is logged for every tab, refreshed or not.
    SystemLog::log(
        lcApp(),
        QStringLiteral(
            "AppDelegate::tabBarController_didSelectViewController---tabBarController didSelectViewController"));
}

void AppDelegate::tabBarController_willBeginCustomizingViewControllers(TabBarController *,
                                                                       const QList<ViewController *> &)
{
    SystemLog::log(lcApp(), QStringLiteral("AppDelegate::tabBarController_willBeginCustomizingViewControllers---"
                                           "tabBarController willBeginCustomizingViewControllers"));
}

void AppDelegate::tabBarController_willEndCustomizingViewControllers_changed(
    TabBarController *, const QList<ViewController *> &viewControllers, bool)
{
    // Logs the resulting tab order before the notice itself.
    SystemLog::log(lcApp(), describe(viewControllers));
    SystemLog::log(lcApp(), QStringLiteral("AppDelegate::tabBarController_willEndCustomizingViewControllers_changed---"
                                           "tabBarController willEndCustomizingViewControllers"));
}

void AppDelegate::tabBarController_didEndCustomizingViewControllers_changed(TabBarController *,
                                                                            const QList<ViewController *> &, bool)
{
    SystemLog::log(lcApp(), QStringLiteral("AppDelegate::tabBarController_didEndCustomizingViewControllers_changed---"
                                           "tabBarController didEndCustomizingViewControllers"));
}

QUrl AppDelegate::applicationDocumentsDirectory() const
{
    return QUrl::fromLocalFile(Sandbox::documentsDirectory());
}

// The first call opens the file, creating it if absent. Later calls reuse that outcome without
// retrying, so after one failure every call returns an invalid QSqlDatabase.
QSqlDatabase AppDelegate::persistentStoreCoordinator()
{
    if (m_storeTried)
        return m_storeOpen ? QSqlDatabase::database(m_storeConnection, false) : QSqlDatabase();
    m_storeTried = true;

    const QString path = applicationDocumentsDirectory().toLocalFile() + kStoreFileName;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_storeConnection);
    db.setDatabaseName(path);
    // On an open failure m_storeOpen stays false while m_storeTried is already true, so the
    // failure is final for this delegate.
    if (!db.open()) {
        logUnresolvedError(db.lastError(), path);
        return QSqlDatabase();
    }
    // SQLite touches the disk only when asked something; the store is to exist on disk
    // from its first opening, as the phone's store file does.
    QSqlQuery touch(db);
    if (!touch.exec(QStringLiteral("PRAGMA user_version"))) {
        logUnresolvedError(touch.lastError(), path);
        // The query is finished before the connection closes, so no statement stays active on it.
        touch.finish();
        db.close();
        return QSqlDatabase();
    }
    // Limits the file to owner read and write once it exists on disk.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    m_storeOpen = true;
    return db;
}

bool AppDelegate::managedObjectContext()
{
    // True only when the store is open; the first call also creates the file.
    return persistentStoreCoordinator().isOpen();
}

void AppDelegate::saveContext()
{
    // Nothing in the app inserts or changes an entity, so the context never has changes
    // to save: taking it opens the store (creating it the first time), and that is all.
    managedObjectContext();
}

// Writes the error text followed by a brace-enclosed record of the driver text, database text,
// native error code and file path.
void AppDelegate::logUnresolvedError(const QSqlError &error, const QString &path)
{
    const QString userInfo =
        QStringLiteral("{driverText = \"%1\"; databaseText = \"%2\"; nativeErrorCode = \"%3\"; path = \"%4\"}")
            .arg(error.driverText(), error.databaseText(), error.nativeErrorCode(), path);
    SystemLog::log(lcApp(), QStringLiteral("Unresolved error %1, %2").arg(error.text(), userInfo));
}
