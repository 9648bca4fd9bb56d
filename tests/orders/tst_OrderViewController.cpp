// The orders tab: its two states, what each appearance and notification fetches, the
// switch between the lists, and the badge that follows the count replies.
#include "OrdersTestSupport.h"
#include "ScreenCapture.h"
#include "TestWorld.h"
#include "orders/CustomCurrentView.h"
#include "orders/CustomListView.h"
#include "orders/OrderViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/navigation/NavigationItem.h"
#include "platform/ui/navigation/TabBarController.h"
#include "platform/ui/navigation/TabBarItem.h"
#include "platform/ui/navigation/Window.h"
#include "ui/LoginView.h"

#include <QtTest>

using namespace orderstest;

// Each test starts signed out with stub answers for all three requests, and signs in before show
// only when it needs the lists.
class TestOrderViewController : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestWorld> m_world;
    std::unique_ptr<LogCapture> m_log;
    QPointer<TabBarController> m_tabs;
    QPointer<OrderViewController> m_orders;

    RecordingServer &server() { return m_world->server(); }
    int counts() { return server().count(QStringLiteral("reservedOrderCount.do")); }
    int currents() { return server().count(QStringLiteral("reservedOrderList.do")); }
    int pages() { return server().count(QStringLiteral("orderList.do")); }
    QString badge() { return m_orders->tabBarItem()->badgeValue(); }
    // One log line per handled count reply, failures included, so a failed request also moves this
    // on.
    int countReplies() { return linesStartingWith(*m_log, QStringLiteral("当前订单个数 dic = ")); }

    // The tab shown in a tab bar, first tab, as the application puts it.
    void show()
    {
        m_orders = new OrderViewController;
        m_tabs = new TabBarController;
        // The orders screen sits inside a navigation controller as the tab bar's first and only
        // tab.
        m_tabs->setViewControllers({new NavigationController(m_orders)});
        UiTestDriver::showRoot(m_tabs);
        UiTestDriver::settle();
    }

    // Asks for a count with the next answer and waits for it to be applied.
    void countWith(const InterceptedReply &answer)
    {
        // A count the tab asked for by itself must not take this answer.
        settleRequests();
        // The queued answer goes to the next count request, and with nothing pending that request
        // is the one sent just below.
        server().queue(QStringLiteral("reservedOrderCount.do"), answer);
        const int before = countReplies();
        m_orders->downloadOrderCounter();
        QVERIFY(waitFor([&] { return countReplies() == before + 1; }));
    }
    static InterceptedReply count(int result, const QJsonValue &n)
    {
        // The count may be a number or a text; the badge test uses both.
        return InterceptedReply::respond(QJsonDocument(QJsonObject{{"result", result}, {"count", n}}).toJson());
    }

private slots:
    void init()
    {
        useAppBarColours();
        m_world = std::make_unique<TestWorld>(TestWorld::Recording);
        m_log = std::make_unique<LogCapture>();
        // Every request the tab can make gets a harmless answer: empty lists and a successful
        // count of 0.
        server().reply(QStringLiteral("reservedOrderList.do"), QJsonArray());
        server().reply(QStringLiteral("orderList.do"), QJsonArray());
        server().reply(QStringLiteral("reservedOrderCount.do"), QJsonObject{{"result", 1}, {"count", 0}});
        // Signing out after the stubs are set makes signed out the starting state of every test.
        TestWorld::signOut();
    }

    void cleanup()
    {
        UiTestDriver::waitForMainQueue();
        m_log.reset();
        m_world.reset();
    }

    void signedOutTheTabShowsTheSignInPanel()
    {
        show();
        QCOMPARE(m_orders->navigationItem()->title(), QStringLiteral("未登录"));
        QVERIFY(m_orders->oLoginView());
        QVERIFY(!m_orders->oSegmentedControl());
        // While signed out, not even the badge count is requested.
        QCOMPARE(counts(), 0);
        ScreenCapture::capture(m_tabs, QStringLiteral("OrderViewController-signed-out"));
    }

    void firstAppearanceSignedInFetchesCountAndCurrentOrders()
    {
        m_world->signIn();
        show();
        QVERIFY(!m_orders->oLoginView());
        QCOMPARE(m_orders->navigationItem()->titleView(), m_orders->oSegmentedControl());
        QCOMPARE(m_orders->oSegmentedControl()->selectedSegmentIndex(), 0);
        const QList<View *> layers = m_orders->view()->subviews();
        // The current orders are in front; the history exists behind them.
        QCOMPARE(layers.last(), m_orders->oCurrentOrderView());
        QVERIFY(layers.contains(m_orders->oListOrderView()));
        QVERIFY(waitFor([&] { return counts() == 1 && currents() == 1; }));
        // The history is not fetched until its segment is chosen.
        QCOMPARE(pages(), 0);
        ScreenCapture::capture(m_tabs, QStringLiteral("OrderViewController-empty"));
    }

    void theSwitchFetchesThePastOrdersEachTimeAndNothingOnTheWayBack()
    {
        m_world->signIn();
        show();
        SegmentedControl *segments = m_orders->oSegmentedControl();
        for (int round = 1; round <= 2; ++round) {
            // Each switch to the history fetches page 1 again, while switching back fetches
            // nothing, which the count of 2 after draining the queue shows.
            QVERIFY(UiTestDriver::tap(segments, segments->rectForSegmentAtIndex(1).center()));
            QVERIFY(waitFor([&] { return pages() == round; }));
            QCOMPARE(server().lastValue(QStringLiteral("orderList.do"), QStringLiteral("page")), QStringLiteral("1"));
            QCOMPARE(m_orders->view()->subviews().last(), m_orders->oListOrderView());
            QVERIFY(UiTestDriver::tap(segments, segments->rectForSegmentAtIndex(0).center()));
            QCOMPARE(m_orders->view()->subviews().last(), m_orders->oCurrentOrderView());
        }
        UiTestDriver::waitForMainQueue();
        QCOMPARE(pages(), 2);

        // Appearing again with the history in front keeps it there, unfetched.
        QVERIFY(UiTestDriver::tap(segments, segments->rectForSegmentAtIndex(1).center()));
        QVERIFY(waitFor([&] { return pages() == 3; }));
        // Clearing resets the counts, so the checks that follow see only what viewWillAppear
        // fetched.
        server().clear();
        m_orders->viewWillAppear(false);
        QVERIFY(waitFor([&] { return counts() == 1 && currents() == 1; }));
        QCOMPARE(pages(), 0);
        QCOMPARE(m_orders->view()->subviews().last(), m_orders->oListOrderView());
    }

    // The badge follows the last successful count; a sign-out hides it but keeps it.
    void theBadgeSequence()
    {
        m_world->signIn();
        show();
        QVERIFY(waitFor([&] { return countReplies() == 1; }));
        // 3 is shown; result 0 and a failure leave it alone; a count of 0 empties the badge; the
        // text 2 is accepted as a number.
        countWith(count(1, 3));
        QCOMPARE(badge(), QStringLiteral("3"));
        countWith(count(0, 9));
        QCOMPARE(badge(), QStringLiteral("3"));
        countWith(InterceptedReply::fail());
        QCOMPARE(badge(), QStringLiteral("3"));
        countWith(count(1, 0));
        QCOMPARE(badge(), QString());
        countWith(count(1, QStringLiteral("2")));
        QCOMPARE(badge(), QStringLiteral("2"));

        TestWorld::signOut();
        // After sign-out, appearing hides the badge and removes the segments, the title view and
        // both lists.
        m_orders->viewWillAppear(false);
        QCOMPARE(badge(), QString());
        QVERIFY(m_orders->oLoginView());
        QCOMPARE(m_orders->navigationItem()->title(), QStringLiteral("未登录"));
        QVERIFY(!m_orders->oSegmentedControl());
        QVERIFY(!m_orders->navigationItem()->titleView());
        QVERIFY(!m_orders->oCurrentOrderView());
        QVERIFY(!m_orders->oListOrderView());

        // Signed in again: the content is built anew and fetched.
        m_world->signIn();
        settleRequests();
        server().clear();
        // The count fails on purpose, so the badge value of 2 seen afterwards can only be the one
        // kept from before the sign-out.
        server().fail(QStringLiteral("reservedOrderCount.do"));
        const int before = countReplies();
        m_orders->viewWillAppear(false);
        QVERIFY(waitFor([&] { return countReplies() == before + 1; }));
        QCOMPARE(badge(), QStringLiteral("2"));
        QVERIFY(!m_orders->oLoginView());
        QVERIFY(m_orders->oSegmentedControl());
        QCOMPARE(m_orders->navigationItem()->titleView(), m_orders->oSegmentedControl());
        QVERIFY(m_orders->oCurrentOrderView());
        QCOMPARE(m_orders->view()->subviews().last(), m_orders->oCurrentOrderView());
        QVERIFY(waitFor([&] { return currents() == 1; }));
    }

    // Both notifications fetch the count, with or without the lists, and the current
    // orders when the list exists.
    void notificationsFetchCountAndCurrentOrders_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("listsShown");
        // Both notification names are tried with the lists either shown already or not built,
        // because the tab was shown while signed out.
        QTest::newRow("loginSuccess, lists shown") << kLoginSuccessNotification << true;
        QTest::newRow("loginSuccess, signed out before") << kLoginSuccessNotification << false;
        QTest::newRow("loginOrNot, lists shown") << kLoginOrNotNotification << true;
        QTest::newRow("loginOrNot at start-up") << kLoginOrNotNotification << false;
    }
    void notificationsFetchCountAndCurrentOrders()
    {
        QFETCH(QString, name);
        QFETCH(bool, listsShown);
        if (listsShown)
            m_world->signIn();
        show();
        settleRequests();
        server().clear();
        // Signing in again after clearing means the notification finds a signed-in user and only
        // its own requests are counted.
        m_world->signIn();
        NotificationCenter::defaultCenter().postNotificationName(name);
        settleRequests();
        QCOMPARE(counts(), 1);
        // Current orders are fetched only when the list already exists; the count is fetched in
        // every case.
        QCOMPARE(currents(), listsShown ? 1 : 0);
        // The count request carries the signed-in phone number as clientTel and the token as
        // protocol.
        QCOMPARE(server().lastValue(QStringLiteral("reservedOrderCount.do"), QStringLiteral("clientTel")), kTel);
        QCOMPARE(server().lastValue(QStringLiteral("reservedOrderCount.do"), QStringLiteral("protocol")), kToken);
    }
};

VEROLT_UI_TEST_MAIN(TestOrderViewController)
#include "tst_OrderViewController.moc"
