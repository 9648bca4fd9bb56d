// The orders tab against the stand-in order server on the virtual clock: an order is
// booked and followed through its life in "当前订单", its driver is watched on the map,
// then the finished order is found in "历史订单", evaluated, read and removed.
#include "OrdersTestSupport.h"
#include "ScreenCapture.h"
#include "TestWorld.h"
#include "core/LogCapture.h"
#include "net/HtmlObject.h"
#include "orders/CustomCurrentView.h"
#include "orders/CustomListView.h"
#include "orders/EvaluateViewController.h"
#include "orders/ListDetailViewController.h"
#include "orders/LocationViewController.h"
#include "orders/OrderViewController.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/dialogs/AlertView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/navigation/BarButtonItem.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/navigation/NavigationItem.h"
#include "platform/ui/navigation/TabBarController.h"
#include "platform/ui/navigation/TabBarItem.h"
#include "platform/ui/navigation/Window.h"
#include "ui/PhotoLoader.h"

#include <QtTest>

using namespace orderstest;

// Books one order and follows it through every phase at the standIn() fixture, on a virtual clock.
// After each step the tab is reopened and what it shows is checked. A second test cancels a
// freshly booked order.
class TestOrdersTabWithStandIn : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestWorld> m_world;
    // This points into m_world, so it is valid only while m_world lives.
    VirtualClockScope *m_clock = nullptr;
    // reopenTab counts lines with a given prefix in this capture to tell that the current order
    // list was read again.
    std::unique_ptr<LogCapture> m_log;
    QPointer<TabBarController> m_tabs;
    QPointer<NavigationController> m_nav;
    QPointer<OrderViewController> m_orders;
    // The client id from signIn is needed by the submit URL that bookOrder builds.
    QString m_clientID;

    StandInFixture &standIn() { return m_world->standIn(); }
    CustomCurrentView *current() { return m_orders->oCurrentOrderView(); }
    CustomListView *history() { return m_orders->oListOrderView(); }
    // Tests compare this count before and after an action to count the new requests.
    int answered(const QString &op) { return int(standIn().requests(op).size()); }
    int logged(const QString &prefix) { return linesStartingWith(*m_log, prefix); }

    // Books through a direct synchronous request with a 5000 ms limit, bypassing the UI. It
    // returns the newest order id the fixture holds for kTel. It returns an empty string when
    // there is no reply or no order.
    QString bookOrder()
    {
        DriverAPI &api = DriverAPI::sharedInstance();
        const QString url = HtmlObject::
            newGenerateSubmitOrderWithVer_tel_clientID_startAddr_endAddress_time_count_contactName_contactTel_lat_lon_acc_protocol(
                ClientVersion, api.dClientTel(), m_clientID, QStringLiteral("西湖区文三路"),
                QStringLiteral("滨江区江南大道"), QStringLiteral("0"), 1, QStringLiteral("张三"), kTel, 30.2741f,
                120.1551f, QStringLiteral("30"), api.dProcotol());
        const std::optional<QByteArray> reply = UrlSession::sharedSession().sendSynchronousRequest(QUrl(url), 5000);
        if (!reply)
            return QString();
        const QStringList ids = standIn().state().orderIDs(kTel);
        return ids.isEmpty() ? QString() : ids.last();
    }

    // What a customer does to see the tab afresh: another tab, then this one.
    void reopenTab()
    {
        // Lines are counted before switching tabs, so the wait needs a line written after the tab
        // came back, not an earlier one.
        const int before = logged(QStringLiteral("当前订单数据 arr = "));
        QVERIFY(UiTestDriver::tapTab(m_tabs, 0));
        // Tab 0 is the empty controller from init and tab 1 is the orders tab. Leaving and
        // returning makes the tab read its data again.
        QVERIFY(UiTestDriver::tapTab(m_tabs, 1));
        UiTestDriver::settle();
        QVERIFY(waitFor([&] { return logged(QStringLiteral("当前订单数据 arr = ")) > before; }));
        // This also waits for the badge count request. waitForMainQueue then lets queued UI
        // updates run before any cell is read.
        QVERIFY(waitFor([&] { return answered(QStringLiteral("reservedOrderCount.do")) > 0; }));
        UiTestDriver::waitForMainQueue();
    }

    TableViewCell *currentCell(int section, int row)
    {
        return current()->cTableView()->cellForRowAtIndexPath(IndexPath::indexPathForRow_inSection(row, section));
    }
    QString statusShown(int section, int row)
    {
        return static_cast<Label *>(currentCell(section, row)->viewWithTag(CustomCurrentView::StatusTag))->text();
    }
    TableViewCell *historyCell(int row)
    {
        return history()->cTableView()->cellForRowAtIndexPath(IndexPath::indexPathForRow_inSection(row, 0));
    }
    // Whether the view shows a photo rather than the default picture.
    static bool photoShown(View *view)
    {
        // Any image other than PhotoLoader's default round photo counts as a photo.
        return static_cast<ImageView *>(view)->image().toQImage() != PhotoLoader::defaultRoundPhoto();
    }
    void tapLeftItem(ViewController *screen)
    {
        // The left item is a custom view, so it is tapped as a view rather than through
        // tapBarButtonItem.
        QVERIFY(UiTestDriver::tap(screen->navigationItem()->leftBarButtonItem()->customView()));
        UiTestDriver::settle();
    }

private slots:
    void init()
    {
        useAppBarColours();
        // StandIn mode provides the fixture server and the virtual clock. isReady must hold before
        // anything is sent.
        m_world = std::make_unique<TestWorld>(TestWorld::StandIn);
        m_clock = &m_world->clock;
        QVERIFY(m_world->isReady());
        m_log = std::make_unique<LogCapture>();
        m_clientID = m_world->signIn().clientID;
        // Sets the same point that bookOrder sends. cleanup clears it again.
        DriverAPI::sharedInstance().setDLocation(Location(30.2741, 120.1551));

        m_orders = new OrderViewController;
        m_nav = new NavigationController(m_orders);
        m_tabs = new TabBarController;
        // The empty first tab gives reopenTab somewhere to switch to.
        m_tabs->setViewControllers({new NavigationController(new ViewController), m_nav});
        UiTestDriver::showRoot(m_tabs);
    }

    void cleanup()
    {
        // Lets queued main thread work finish before the world is destroyed.
        UiTestDriver::waitForMainQueue();
        DriverAPI::sharedInstance().setDLocation(Location());
        m_log.reset();
        m_world.reset();
    }

    void anOrderFromBookingToRemoval()
    {
        const QString id = bookOrder();
        QVERIFY(!id.isEmpty());

        // Dispatching.
        reopenTab();
        // A new order is dispatching: it is the single distribution entry, shown in section 1 with
        // its id.
        QCOMPARE(current()->cDistributionArr().size(), 1);
        QCOMPARE(statusShown(1, 0), QStringLiteral("派发中"));
        QCOMPARE(static_cast<Label *>(currentCell(1, 0)->viewWithTag(CustomCurrentView::Value1Tag))->text(), id);
        // The badge shows the one open order.
        QVERIFY(waitFor([&] { return m_orders->tabBarItem()->badgeValue() == QLatin1String("1"); }));
        ScreenCapture::capture(m_tabs, QStringLiteral("OrdersTab-1-dispatching"));

        // A driver takes it, arrives, drives.
        QVERIFY(standIn().advanceOrder(id));
        reopenTab();
        // The expected text ends in a space and is matched exactly.
        QCOMPARE(statusShown(0, 0), QStringLiteral("来途中 "));
        // A taken order moves to section 0. The driver's photo arrives later, so the test waits
        // for it.
        QVERIFY(waitFor([&] { return photoShown(currentCell(0, 0)->viewWithTag(CustomCurrentView::PhotoTag)); }));
        ScreenCapture::capture(m_tabs, QStringLiteral("OrdersTab-2-on-the-way"));

        // Where is the driver: asked at once and every 30 s, until back.
        QVERIFY(UiTestDriver::tap(currentCell(0, 0)->viewWithTag(CustomCurrentView::LocationTag)));
        UiTestDriver::settle();
        auto *map = qobject_cast<LocationViewController *>(m_nav->topViewController());
        QVERIFY(map);
        QVERIFY(waitFor([&] { return !map->cAnnotations().isEmpty(); }));
        // One position request is sent as soon as the map opens.
        QCOMPARE(answered(QStringLiteral("driverPosition.do")), 1);
        ScreenCapture::capture(m_tabs, QStringLiteral("OrdersTab-3-driver-map"));
        // Thirty virtual seconds bring exactly one more request.
        m_clock->advanceSeconds(30);
        QVERIFY(waitFor([&] { return answered(QStringLiteral("driverPosition.do")) == 2; }));
        tapLeftItem(map);
        QCOMPARE(m_nav->topViewController(), m_orders.data());
        // After leaving the map, 90 more seconds, three periods' worth, must bring no further
        // request, so the polling stops with the screen.
        m_clock->advanceSeconds(90);
        UiTestDriver::waitForMainQueue();
        QCOMPARE(answered(QStringLiteral("driverPosition.do")), 2);

        QVERIFY(standIn().advanceOrder(id));
        reopenTab();
        // The code is read from the order data, so the expected status text does not depend on how
        // the fixture makes codes.
        const QString code = current()->cCurrentOrderArr().value(0).value(QStringLiteral("code")).toString();
        QVERIFY(!code.isEmpty());
        QCOMPARE(statusShown(0, 0), QStringLiteral("已就位 [订单验证码:%1]").arg(code));
        ScreenCapture::capture(m_tabs, QStringLiteral("OrdersTab-4-arrived"));

        QVERIFY(standIn().advanceOrder(id));
        reopenTab();
        // The stand-in keeps the verification code on the order while it is driven.
        QCOMPARE(statusShown(0, 0), QStringLiteral("服务中 [订单验证码:%1]").arg(code));
        // The location button is hidden while the order is in service.
        QVERIFY(currentCell(0, 0)->viewWithTag(CustomCurrentView::LocationTag)->isHidden());
        ScreenCapture::capture(m_tabs, QStringLiteral("OrdersTab-5-in-service"));

        // Finished: gone from the current orders, the badge with it.
        QVERIFY(standIn().advanceOrder(id));
        reopenTab();
        // With no open order, section 0 shows the placeholder row.
        QCOMPARE(statusShown(0, 0), QStringLiteral("暂无订单"));
        QVERIFY(waitFor([&] { return m_orders->tabBarItem()->badgeValue().isEmpty(); }));

        // The history, with the evaluate button.
        SegmentedControl *segments = m_orders->oSegmentedControl();
        QVERIFY(UiTestDriver::tap(segments, segments->rectForSegmentAtIndex(1).center()));
        // The finished order is the single history entry.
        QVERIFY(waitFor([&] { return history()->cListOrderArr().size() == 1; }));
        // The driver's name is carried into the history row.
        QCOMPARE(static_cast<Label *>(historyCell(0)->viewWithTag(CustomListView::NameTag))->text().isEmpty(), false);
        QVERIFY(!historyCell(0)->viewWithTag(CustomListView::EvaluateTag)->isHidden());
        ScreenCapture::capture(m_tabs, QStringLiteral("OrdersTab-6-history"));

        // Evaluated once: accepted, the screen leaves.
        QVERIFY(UiTestDriver::tap(historyCell(0)->viewWithTag(CustomListView::EvaluateTag)));
        UiTestDriver::settle();
        auto *evaluate = qobject_cast<EvaluateViewController *>(m_nav->topViewController());
        QVERIFY(evaluate);
        evaluate->ratingView()->displayRating(7);
        UiTestDriver::typeText(evaluate->placeHolderView(), QStringLiteral("很准时"));
        ScreenCapture::capture(m_tabs, QStringLiteral("OrdersTab-7-evaluate"));
        QVERIFY(UiTestDriver::tapBarButtonItem(evaluate->navigationItem()->rightBarButtonItem()));
        // Acceptance is seen as the screen returning to the orders list with no alert on top.
        QVERIFY(waitFor([&] { return m_nav->topViewController() == m_orders; }));
        UiTestDriver::settle();
        QVERIFY(!UiTestDriver::topAlert());

        // A second time: the once-only alert, then back.
        QVERIFY(UiTestDriver::tap(historyCell(0)->viewWithTag(CustomListView::EvaluateTag)));
        UiTestDriver::settle();
        evaluate = qobject_cast<EvaluateViewController *>(m_nav->topViewController());
        QVERIFY(evaluate);
        // The second submission sends no rating or text, and the alert that follows is the
        // once-only one.
        QVERIFY(UiTestDriver::tapBarButtonItem(evaluate->navigationItem()->rightBarButtonItem()));
        QVERIFY(waitFor([&] { return UiTestDriver::topAlert() != nullptr; }));
        QCOMPARE(UiTestDriver::topAlert()->title(), QStringLiteral("温馨提醒：抱歉！每条订单只能评价一次！"));
        ScreenCapture::capture(m_tabs, QStringLiteral("OrdersTab-8-once-only"));
        // Button 0 leads back to the orders screen.
        QVERIFY(UiTestDriver::tapAlertButton(UiTestDriver::topAlert(), 0));
        UiTestDriver::settle();
        QCOMPARE(m_nav->topViewController(), m_orders.data());

        // The detail, as the stand-in keeps the order.
        QVERIFY(UiTestDriver::tapRow(history()->cTableView(), IndexPath::indexPathForRow_inSection(0, 0)));
        UiTestDriver::settle();
        auto *detail = qobject_cast<ListDetailViewController *>(m_nav->topViewController());
        QVERIFY(detail);
        // Eight rows in section 0 means that the detail reply has been filled in.
        QVERIFY(waitFor([&] { return detail->lTableView()->numberOfRowsInSection(0) == 8; }));
        auto *idRow = detail->lTableView()->cellForRowAtIndexPath(IndexPath::indexPathForRow_inSection(0, 0));
        QCOMPARE(idRow->detailTextLabel()->text(), id);
        // Section 1, row 1 shows the evaluation typed earlier, read back from the fixture's copy
        // of the order.
        auto *evaluation = detail->lTableView()->cellForRowAtIndexPath(IndexPath::indexPathForRow_inSection(1, 1));
        QVERIFY(evaluation);
        QCOMPARE(static_cast<Label *>(evaluation->viewWithTag(ListDetailViewController::EvaluationTag))->text(),
                 QStringLiteral("很准时"));
        ScreenCapture::capture(m_tabs, QStringLiteral("OrdersTab-9-detail"));
        tapLeftItem(detail);

        // Removed by swipe: hidden at the server, page 1 fetched again.
        const int pages = answered(QStringLiteral("orderList.do"));
        QVERIFY(UiTestDriver::swipeToDelete(history()->cTableView(), IndexPath::indexPathForRow_inSection(0, 0)));
        // Button 1 confirms the removal.
        QVERIFY(UiTestDriver::tapAlertButton(UiTestDriver::topAlert(), 1));
        QVERIFY(waitFor([&] { return answered(QStringLiteral("orderList.do")) == pages + 1; }));
        QVERIFY(waitFor([&] { return history()->cListOrderArr().isEmpty(); }));
        QCOMPARE(answered(QStringLiteral("hiddenOrder.do")), 1);
        ScreenCapture::capture(m_tabs, QStringLiteral("OrdersTab-10-removed"));
    }

    void cancellingADispatchingOrder()
    {
        const QString id = bookOrder();
        reopenTab();
        QVERIFY(UiTestDriver::tap(currentCell(1, 0)->viewWithTag(CustomCurrentView::CancelTag)));
        ScreenCapture::capture(m_tabs, QStringLiteral("OrdersTab-cancel-confirm"));
        QVERIFY(UiTestDriver::tapAlertButton(UiTestDriver::topAlert(), 1));
        // The one-button alert is the success notice, which tells it apart from the two-button
        // confirmation.
        QVERIFY(waitFor([&] { return UiTestDriver::topAlert() && UiTestDriver::topAlert()->numberOfButtons() == 1; }));
        QCOMPARE(UiTestDriver::topAlert()->title(), QStringLiteral("温馨提醒：当前订单已成功取消。"));
        const int counts = answered(QStringLiteral("reservedOrderCount.do"));
        QVERIFY(UiTestDriver::tapAlertButton(UiTestDriver::topAlert(), 0));
        // Dismissing the notice sends exactly one more badge count request, and the dispatching
        // list empties.
        QVERIFY(waitFor([&] { return answered(QStringLiteral("reservedOrderCount.do")) == counts + 1; }));
        QVERIFY(waitFor([&] { return current()->cDistributionArr().isEmpty(); }));
        // The order is also cancelled at the fixture, not only gone from the screen.
        QCOMPARE(standIn().orderPhase(id), OrderPhase::Cancelled);
    }
};

VEROLT_UI_TEST_MAIN(TestOrdersTabWithStandIn)
#include "tst_OrdersTabWithStandIn.moc"
