// Start-up and the tab shell, driven the way a customer meets them: the first start
// with its guide, later starts with four tabs, taps on the map tab, the messaging app's
// answers to a share, the map kit's key and the data store at the end of the process.
#include "ScreenCapture.h"
#include "TestWorld.h"
#include "UiTestDriver.h"
#include "core/LogCapture.h"

#include "app/AppDelegate.h"
#include "config/Settings.h"
#include "net/RunTimeShare.h"
#include "ordering/MapViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/map/MapKitManager.h"
#include "platform/services/MessagingSdk.h"
#include "platform/ui/application/Application.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/core/Appearance.h"
#include "platform/ui/core/View.h"
#include "platform/ui/dialogs/AlertView.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/navigation/TabBar.h"
#include "platform/ui/navigation/TabBarController.h"
#include "platform/ui/navigation/TabBarItem.h"
#include "platform/ui/navigation/Window.h"
#include "service/GuideViewController.h"
#include "ui/ProtocolViewController.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>
#include <memory>

namespace {
// The log line written when the map screen refreshes. The number of times it appears in the
// captured log is the refresh count the tests compare.
const QString kRefreshLine = QStringLiteral("***MapViewController reflashDriverListInfo");
const QString kStoreName = QStringLiteral("vurizoZevova.sqlite");

// Compares only red, green and blue, each within the tolerance. With the default of 6, (0x20,
// 0x8C, 0xFF) passes against (0x1E, 0x90, 0xFF), since the channels differ by 2, 4 and 0.
bool closeTo(const QColor &a, const QColor &b, int tolerance = 6)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
           && qAbs(a.blue() - b.blue()) <= tolerance;
}
} // namespace

class TestAppDelegate : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestWorld> m_world;
    std::unique_ptr<AppDelegate> m_app;
    std::unique_ptr<LogCapture> m_log;

    // Starts the app the way a customer meets it. For a later start the first-run flag is cleared
    // before AppDelegate is built. The delegate is set before finishLaunching, and settling lets
    // start-up animations end. A null mapKitKey is what the key test calls the build's key.
    AppDelegate *launch(bool firstRun, const QString &mapKitKey = QString())
    {
        if (!firstRun)
            RunTimeShare::sharedInstance().setFirstTimeRun(false);
        m_app = std::make_unique<AppDelegate>(mapKitKey);
        Application::sharedApplication().setDelegate(m_app.get());
        Application::sharedApplication().finishLaunching();
        UiTestDriver::settle();
        return m_app.get();
    }
    TabBarController *tabs() const { return m_app->aTabbarcontroller(); }
    NavigationController *stack(int index) const
    {
        // Each tab's root is a navigation controller; the index is the tab's position, with 0
        // being the map tab.
        return qobject_cast<NavigationController *>(tabs()->viewControllers().at(index));
    }
    // Counts captured lines that contain the text, so a shorter text also matches longer lines.
    int logged(const QString &line) const { return m_log->lines().filter(line).size(); }
    int refreshes() const { return logged(kRefreshLine); }

private slots:
    void init()
    {
        m_world = std::make_unique<TestWorld>(TestWorld::NoServer);
        m_log = std::make_unique<LogCapture>();
        // Any attempt by the terms screen to end the process fails the current test instead of
        // ending the test run.
        ProtocolViewController::setExitHandlerForTesting(
            [](int status) { QFAIL(qPrintable(QStringLiteral("the process was ended with %1").arg(status))); });
    }
    void cleanup()
    {
        // The application forgets the delegate before it is destroyed. The main queue is drained
        // afterwards, so work the app left there runs before the next test begins.
        Application::sharedApplication().setDelegate(nullptr);
        m_app.reset();
        UiTestDriver::waitForMainQueue();
        // A guide torn down with the window never got to show the status bar again.
        Application::sharedApplication().setStatusBarHidden(false);
        m_log.reset();
        ProtocolViewController::setExitHandlerForTesting(nullptr);
        // The messaging SDK and Appearance keep global state between tests, so both are reset
        // before the world goes.
        MessagingSdk::resetForTesting();
        Appearance::resetForTesting();
        m_world.reset();
    }

    void firstStartShowsTheGuideOverTheMapTab()
    {
        launch(true);
        NavigationController *mapNav = stack(0);
        QCOMPARE(tabs()->selectedIndex(), 0);
        // On a first start the map tab's stack holds the map screen with the guide pushed on top
        // of it.
        QCOMPARE(mapNav->viewControllers().size(), 2);
        QVERIFY(qobject_cast<MapViewController *>(mapNav->viewControllers().first()));
        QVERIFY(qobject_cast<GuideViewController *>(mapNav->topViewController()));
        // The map tab's own screen waits until the guide leaves.
        QVERIFY(!mapNav->viewControllers().first()->isViewLoaded());
        // The guide hides the tab bar, and the window is key and visible.
        QVERIFY(tabs()->isTabBarHidden());
        QVERIFY(!tabs()->tabBar()->isVisibleOnScreen());
        QVERIFY(m_app->window()->isKeyWindow());
        QVERIFY(m_app->window()->isVisible());
        // Start-up starts the map kit, registers with the messaging SDK under MessagingAppID,
        // stores a 320 by 568 main rect and logs the app version once.
        QVERIFY(m_app->aMapManager()->isStarted());
        QCOMPARE(MessagingSdk::registeredAppId(), MessagingAppID);
        QCOMPARE(RunTimeShare::sharedInstance().getMainRect(), QRectF(0, 0, 320, 568));
        QCOMPARE(logged(QStringLiteral("DEV_CURRENT_VERSION:3.15")), 1);

        // The bar is hidden, so no tap reaches it; and were the map tab selected, the
        // guide on top keeps the map from refreshing.
        QVERIFY(!UiTestDriver::tapTab(tabs(), 0));
        m_app->tabBarController_didSelectViewController(tabs(), mapNav);
        QCOMPARE(refreshes(), 0);
        QVERIFY(!ScreenCapture::capture(mapNav, QStringLiteral("app-first-start")).isEmpty());
    }

    void laterStartShowsTheFourTabsUnderTheProductTints()
    {
        launch(false);
        NavigationController *mapNav = stack(0);
        // On a later start the map screen is alone on its stack, the tab bar shows, and the app is
        // the tab controller's delegate.
        QCOMPARE(mapNav->viewControllers().size(), 1);
        QVERIFY(qobject_cast<MapViewController *>(mapNav->topViewController()));
        QVERIFY(!tabs()->isTabBarHidden());
        QCOMPARE(tabs()->delegate(), static_cast<TabBarControllerDelegate *>(m_app.get()));

        QStringList titles;
        QList<int> tags;
        // Each item is read for its title, tag and image. Tags run from 1 to 4 in tab order, and
        // every title must be showing on screen.
        for (TabBarItem *item : tabs()->tabBar()->items()) {
            titles << item->title();
            tags << item->tag();
            QVERIFY2(!item->image().isNull(), qPrintable(item->title()));
        }
        QCOMPARE(titles, QStringList({"地图", "下单", "订单", "更多"}));
        QCOMPARE(tags, QList<int>({1, 2, 3, 4}));
        for (const QString &t : titles)
            QVERIFY2(UiTestDriver::isShowing(t), qPrintable(t));

        // The product tints are set through Appearance: 0x1E90FF for navigation bars and 0x1F1F1F
        // for the tab bar.
        QCOMPARE(Appearance::navigationBar().barTintColor, QColor(0x1E, 0x90, 0xFF));
        QCOMPARE(Appearance::tabBar().barTintColor, QColor(0x1F, 0x1F, 0x1F));
        // What shows: the navigation bar under the status bar, the tab bar at the bottom.
        const QImage shot = ScreenCapture::grab(m_app->window());
        // Point (4, 50) lies in the navigation bar under the status bar, and (2, 565) lies in the
        // tab bar near the bottom of the 568-point-high window. closeTo allows for drawing
        // differences.
        QVERIFY(closeTo(ScreenCapture::colorAt(shot, QPointF(4, 50)), QColor(0x1E, 0x90, 0xFF)));
        QVERIFY(closeTo(ScreenCapture::colorAt(shot, QPointF(2, 565)), QColor(0x1F, 0x1F, 0x1F)));
        QVERIFY(!ScreenCapture::save(shot, QStringLiteral("app-shell")).isEmpty());
    }

    void everyTapOnTheMapTabRefreshesTheMap()
    {
        launch(false);
        QVERIFY(UiTestDriver::tapTab(tabs(), 0)); // already selected
        // A tap on the map tab refreshes even when the tab is already selected, so two taps give
        // two refreshes.
        QCOMPARE(refreshes(), 1);
        QVERIFY(UiTestDriver::tapTab(tabs(), 0));
        QCOMPARE(refreshes(), 2);
        // Taps on the other three tabs do not refresh. The next tap on the map tab makes three
        // refreshes, and each of the six taps logs the delegate line once.
        QVERIFY(UiTestDriver::tapTab(tabs(), 1));
        QVERIFY(UiTestDriver::tapTab(tabs(), 2));
        QVERIFY(UiTestDriver::tapTab(tabs(), 3));
        QCOMPARE(refreshes(), 2);
        QVERIFY(UiTestDriver::tapTab(tabs(), 0));
        QCOMPARE(refreshes(), 3);
        QCOMPARE(logged(QStringLiteral("---tabBarController didSelectViewController")), 6);

        // Selections made by the app itself never reach the delegate.
        tabs()->setSelectedIndex(1);
        tabs()->setSelectedIndex(0);
        // The notification with "1" moves the selection to the orders tab, index 2, again without
        // the delegate.
        NotificationCenter::defaultCenter().postNotificationName(kMapPageGoOrderPageNotification, QStringLiteral("1"));
        QCOMPARE(tabs()->selectedIndex(), 2);
        tabs()->setSelectedIndex(0);
        // Neither these selections nor the notification added a refresh or a delegate line.
        QCOMPARE(refreshes(), 3);
        QCOMPARE(logged(QStringLiteral("---tabBarController didSelectViewController")), 6);
    }

    void aScreenPushedOnTheMapTabIsNotRefreshed()
    {
        launch(false);
        NavigationController *mapNav = stack(0);
        auto *pushed = new ViewController();
        // A plain screen pushed on the map tab's stack sits over the map screen.
        mapNav->pushViewController_animated(pushed, true);
        UiTestDriver::settle();
        // Coming back to the map tab from another tab finds the pushed screen on top.
        QVERIFY(UiTestDriver::tapTab(tabs(), 1));
        QVERIFY(UiTestDriver::tapTab(tabs(), 0));
        // The pushed screen is still on top after coming back, and no refresh happened.
        QCOMPARE(mapNav->topViewController(), pushed);
        QCOMPARE(refreshes(), 0);
        // A second tap takes the stack back to its root first, which then refreshes.
        QVERIFY(UiTestDriver::tapTab(tabs(), 0));
        UiTestDriver::settle();
        QVERIFY(qobject_cast<MapViewController *>(mapNav->topViewController()));
        QCOMPARE(refreshes(), 1);
    }

    void acceptingTheTermsEndsTheFirstRunAndShowsTheMapTab()
    {
        launch(true);
        NavigationController *mapNav = stack(0);
        auto *guide = qobject_cast<GuideViewController *>(mapNav->topViewController());
        QVERIFY(guide);
        // The status bar stays hidden while the guide shows.
        QVERIFY(Application::sharedApplication().isStatusBarHidden());

        // Page through the pictures, then pull the last one on.
        for (int page = 1; page <= 3; ++page) {
            // Each drag from x 290 to x 30 turns one page, so three pages of 320 points give a
            // content offset of 960.
            UiTestDriver::drag(QPointF(290, 300), QPointF(30, 300));
            UiTestDriver::settle();
        }
        auto *scroll = qobject_cast<ScrollView *>(guide->view()->subviews().value(0));
        QVERIFY(scroll);
        QCOMPARE(scroll->contentOffset().x(), 960.0);
        // Nothing is presented until a further drag past the last page. That drag presents the
        // terms inside a navigation controller, while the first-run flag is still set.
        QVERIFY(!guide->presentedViewController());
        UiTestDriver::drag(QPointF(290, 300), QPointF(50, 300));
        UiTestDriver::settle();
        auto *termsNav = qobject_cast<NavigationController *>(guide->presentedViewController());
        QVERIFY(termsNav);
        QVERIFY(qobject_cast<ProtocolViewController *>(termsNav->topViewController()));
        QVERIFY(RunTimeShare::sharedInstance().isFirstTimeRun());

        // Accepting ends the first run: the flag is off and stored under kFirstTimeRunKey, and the
        // guide is gone from the map stack. The map screen then loads and shows, with the tab bar
        // and the status bar back.
        Button *accept = UiTestDriver::findButton(QStringLiteral("接受"));
        QVERIFY(accept);
        QVERIFY(UiTestDriver::tap(accept));
        UiTestDriver::settle(2);
        QVERIFY(!RunTimeShare::sharedInstance().isFirstTimeRun());
        QVERIFY(UserDefaults::standardUserDefaults().hasValueForKey(kFirstTimeRunKey));
        QCOMPARE(mapNav->viewControllers().size(), 1);
        auto *map = qobject_cast<MapViewController *>(mapNav->topViewController());
        QVERIFY(map);
        QVERIFY(map->isViewLoaded());
        QVERIFY(map->view()->isVisibleOnScreen());
        QVERIFY(!tabs()->isTabBarHidden());
        QVERIFY(tabs()->tabBar()->isVisibleOnScreen());
        QVERIFY(!Application::sharedApplication().isStatusBarHidden());
        QVERIFY(UiTestDriver::isShowing(QStringLiteral("订单")));

        // From now on the map tab refreshes on every tap.
        QVERIFY(UiTestDriver::tapTab(tabs(), 0));
        // The map tab now refreshes on its first tap.
        QCOMPARE(refreshes(), 1);
    }

    void wrongMapKitKeyIsLoggedAndStartUpGoesOn_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("refused");
        // A null key leaves the build's own key in use, which the map kit accepts. An empty key, a
        // six-character key and a key containing a hyphen are refused.
        QTest::newRow("the build's key") << QString() << false;
        QTest::newRow("empty") << QStringLiteral("") << true;
        QTest::newRow("too short") << QStringLiteral("ABC123") << true;
        QTest::newRow("not letters or digits") << QStringLiteral("LOCALSTANDIN-MAPKEY00000") << true;
    }
    void wrongMapKitKeyIsLoggedAndStartUpGoesOn()
    {
        QFETCH(QString, key);
        QFETCH(bool, refused);
        launch(false, key);
        // A refused key logs one failure line and leaves the map kit unstarted. The window, the
        // tabs and the version line still appear as on any start.
        QCOMPARE(logged(QStringLiteral("MapKitManager start failed")), refused ? 1 : 0);
        QCOMPARE(m_app->aMapManager()->isStarted(), !refused);
        QVERIFY(m_app->window()->isVisible());
        QVERIFY(UiTestDriver::isShowing(QStringLiteral("更多")));
        QCOMPARE(logged(QStringLiteral("DEV_CURRENT_VERSION:3.15")), 1);
    }

    void shareAnswerShowsItsAlert_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        // Code 0 is the only success. Codes -2 to -5 have their own messages, while -1 and any
        // unknown code such as 7 share the general one.
        QTest::newRow("sent") << 0 << "成功"
                              << "分享成功";
        QTest::newRow("cancelled") << -2 << "错误"
                                   << "取消分享！";
        QTest::newRow("send failed") << -3 << "错误"
                                     << "发送失败！";
        QTest::newRow("auth denied") << -4 << "错误"
                                     << "授权失败！";
        QTest::newRow("unsupported") << -5 << "错误"
                                     << "微信不支持！";
        QTest::newRow("general error") << -1 << "错误"
                                       << "出错！";
        QTest::newRow("unknown code") << 7 << "错误"
                                      << "出错！";
    }
    void shareAnswerShowsItsAlert()
    {
        QFETCH(int, code);
        QFETCH(QString, title);
        QFETCH(QString, message);
        launch(false);
        // The SDK builds the response URL of a send answer with the row's code, and the
        // application reports the URL as handled.
        const QString url = MessagingSdk::responseURL(MessagingResponse::Kind::SendMessage, code);
        QVERIFY(Application::sharedApplication().handleIncomingURL(url));
        UiTestDriver::settle();

        QPointer<AlertView> alert = UiTestDriver::topAlert();
        QVERIFY(alert);
        QCOMPARE(AlertView::visibleAlerts().size(), 1);
        QCOMPARE(alert->title(), title);
        QCOMPARE(alert->message(), message);
        // Each alert has one button, 完成, and no delegate; tapping that button leaves no alert
        // visible.
        QCOMPARE(alert->numberOfButtons(), 1);
        QCOMPARE(alert->buttonTitleAtIndex(0), QStringLiteral("完成"));
        QVERIFY(!alert->delegate());
        QVERIFY(UiTestDriver::tapAlertButton(alert, 0));
        UiTestDriver::settle();
        QVERIFY(AlertView::visibleAlerts().isEmpty());
    }

    void onlyOurOwnSendAnswersShowAnything()
    {
        launch(false);
        Application &app = Application::sharedApplication();
        // The messaging app's answer to something other than a send.
        QVERIFY(app.handleIncomingURL(MessagingSdk::responseURL(MessagingResponse::Kind::Other, 0)));
        // URLs that are not the messaging app's answers at all.
        QVERIFY(!app.handleIncomingURL(QStringLiteral("http://127.0.0.1/resp?type=send&errcode=0")));
        // An http URL and a URL of another scheme are not handled at all, and none of the three
        // URLs shows an alert.
        QVERIFY(!app.handleIncomingURL(QStringLiteral("otherapp://resp?type=send&errcode=0")));
        UiTestDriver::settle();
        QVERIFY(AlertView::visibleAlerts().isEmpty());

        // Handed over with the name of the program that opened it, the answer shows the same.
        QVERIFY(app.handleIncomingURL(MessagingSdk::responseURL(MessagingResponse::Kind::SendMessage, -2),
                                      QStringLiteral("messaging")));
        UiTestDriver::settle();
        QVERIFY(UiTestDriver::topAlert());
        QCOMPARE(UiTestDriver::topAlert()->message(), QStringLiteral("取消分享！"));
    }

    void dataStoreIsCreatedAtTerminationAndHoldsNothing()
    {
        const QString path = Sandbox::documentsDirectory() + kStoreName;
        launch(false);
        // Launching alone creates no store; terminate creates it.
        QVERIFY(!QFile::exists(path));
        Application::sharedApplication().terminate();
        QVERIFY(QFile::exists(path));
        // Group and other users get neither read nor write permission on the store file.
        QCOMPARE(QFile::permissions(path)
                     & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                 QFileDevice::Permissions());
        QCOMPARE(logged(QStringLiteral("Unresolved error")), 0);

        // A later run opens the same store again, still without a table in it.
        Application::sharedApplication().setDelegate(nullptr);
        m_app.reset();
        launch(false);
        Application::sharedApplication().terminate();
        QCOMPARE(logged(QStringLiteral("Unresolved error")), 0);
        {
            // A separate connection named inspect opens the file. The inner scope ends db before
            // removeDatabase, because Qt expects no QSqlDatabase object of that connection to be
            // alive when it is removed.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("inspect"));
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QVERIFY(db.tables().isEmpty());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("PRAGMA schema_version")));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("inspect"));
    }

    void dataStoreThatCannotOpenIsLogged()
    {
        // Something that is not a database where the store belongs.
        QVERIFY(QDir().mkpath(Sandbox::documentsDirectory() + kStoreName));
        // With a directory at the store's path, opening the store fails at terminate.
        launch(false);
        Application::sharedApplication().terminate();
        // The logged text ends with a space. Exactly one such line is logged, and the directory is
        // left in place.
        QCOMPARE(logged(QStringLiteral("Unresolved error ")), 1);
        QVERIFY(QFileInfo(Sandbox::documentsDirectory() + kStoreName).isDir());
    }
};

VEROLT_UI_TEST_MAIN(TestAppDelegate)
#include "tst_AppDelegate.moc"
