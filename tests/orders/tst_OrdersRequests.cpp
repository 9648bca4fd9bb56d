// What each action of the orders tab sends to the order server, value by value: the
// customer's session, the order or driver acted on, the page, the texts and score.
#include "OrdersTestSupport.h"
#include "TestWorld.h"
#include "orders/CustomCurrentView.h"
#include "orders/CustomListView.h"
#include "orders/EvaluateViewController.h"
#include "orders/OrderViewController.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/dialogs/AlertView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/navigation/NavigationItem.h"
#include "platform/ui/navigation/TabBarController.h"
#include "platform/ui/navigation/Window.h"
#include "ui/RatingView.h"

#include <QtTest>

using namespace orderstest;

using Query = QMap<QString, QString>;

// For each data row, act performs one customer action in the UI. The last URL recorded for the
// row's operation is then decoded into a map and compared whole with the expected query. An extra
// or missing parameter therefore fails just as a wrong value does.
class TestOrdersRequests : public QObject
{
    Q_OBJECT

private:
    // The world is rebuilt in each init. The QPointer members only observe widgets, so a deleted
    // controller reads as null.
    std::unique_ptr<TestWorld> m_world;
    QPointer<TabBarController> m_tabs;
    QPointer<NavigationController> m_nav;
    QPointer<OrderViewController> m_orders;

    // The recording server answers each operation with the canned reply set in init and keeps
    // every URL sent.
    RecordingServer &server() { return m_world->server(); }
    TableView *currentTable() { return m_orders->oCurrentOrderView()->cTableView(); }
    TableView *historyTable() { return m_orders->oListOrderView()->cTableView(); }
    // Takes the section before the row, the reverse of indexPathForRow_inSection's argument order.
    static IndexPath at(int section, int row) { return IndexPath::indexPathForRow_inSection(row, section); }

    void showHistory()
    {
        SegmentedControl *segments = m_orders->oSegmentedControl();
        QVERIFY(UiTestDriver::tap(segments, segments->rectForSegmentAtIndex(1).center()));
        // Waits for both canned history orders, 31 and 32, so that the row indexes used later
        // exist.
        QVERIFY(waitFor([&] { return m_orders->oListOrderView()->cListOrderArr().size() == 2; }));
    }
    // The cell must be on screen; otherwise cellForRowAtIndexPath gives null and the check fails.
    void tapPart(TableView *table, const IndexPath &path, int tag)
    {
        TableViewCell *cell = table->cellForRowAtIndexPath(path);
        QVERIFY(cell);
        QVERIFY(UiTestDriver::tap(cell->viewWithTag(tag)));
        UiTestDriver::settle();
    }

    // What the customer does in each row of the table.
    void act(const QString &action)
    {
        if (action == QLatin1String("the tab appears")) {
            // init already showed the tab, which sent the badge count and current orders requests.
            return; // done by init
        } else if (action == QLatin1String("history")) {
            showHistory();
        } else if (action == QLatin1String("load more")) {
            showHistory();
            // Row 2 follows the two history orders, and tapping it is expected to ask for page 2.
            QVERIFY(UiTestDriver::tapRow(historyTable(), at(0, 2)));
        } else if (action == QLatin1String("remove")) {
            showHistory();
            // Row 1 holds order 32. Alert button 1 goes on with the removal that the "removal" row
            // expects.
            QVERIFY(UiTestDriver::swipeToDelete(historyTable(), at(0, 1)));
            QVERIFY(UiTestDriver::tapAlertButton(UiTestDriver::topAlert(), 1));
        } else if (action == QLatin1String("detail")) {
            showHistory();
            QVERIFY(UiTestDriver::tapRow(historyTable(), at(0, 1)));
            UiTestDriver::settle();
        } else if (action == QLatin1String("evaluate")) {
            showHistory();
            // Row 0 holds order 31, whose id the evaluation row expects.
            tapPart(historyTable(), at(0, 0), CustomListView::EvaluateTag);
            auto *evaluate = qobject_cast<EvaluateViewController *>(m_nav->topViewController());
            QVERIFY(evaluate);
            // A score of 7 and a text with spaces, an ampersand and Chinese characters check that
            // these values survive encoding and decoding.
            evaluate->ratingView()->displayRating(7);
            UiTestDriver::typeText(evaluate->placeHolderView(), QStringLiteral("准时 & 礼貌"));
            QVERIFY(UiTestDriver::tapBarButtonItem(evaluate->navigationItem()->rightBarButtonItem()));
        } else if (action == QLatin1String("cancel")) {
            // Section 1 holds the dispatching order 21, with status 1. Section 0 holds the
            // accepted order 22, whose driverBh HZ0007 the driver map row expects.
            tapPart(currentTable(), at(1, 0), CustomCurrentView::CancelTag);
            QVERIFY(UiTestDriver::tapAlertButton(UiTestDriver::topAlert(), 1));
        } else if (action == QLatin1String("driver map")) {
            tapPart(currentTable(), at(0, 0), CustomCurrentView::LocationTag);
        } else {
            QFAIL("no such action");
        }
    }

private slots:
    void init()
    {
        m_world = std::make_unique<TestWorld>(TestWorld::Recording);
        // Every operation any action sends gets its canned reply before the tab appears, because
        // showing the tab already sends requests.
        server().reply(QStringLiteral("reservedOrderCount.do"), QJsonObject{{"result", 1}, {"count", 2}});
        server().reply(
            QStringLiteral("reservedOrderList.do"),
            QJsonArray{QJsonObject{{"orderID", "22"},
                                   {"driverStatus", "2"},
                                   {"driverBh", "HZ0007"},
                                   {"driverName", "王师傅"},
                                   {"driverTel", "13900000007"}},
                       QJsonObject{{"orderID", "21"}, {"driverStatus", "1"}, {"startAddress", "西湖区文三路"}}});
        server().reply(QStringLiteral("orderList.do"),
                       QJsonArray{QJsonObject{{"orderID", "31"}, {"driverStatus", "2"}, {"driverName", "李师傅"}},
                                  QJsonObject{{"orderID", "32"}, {"driverStatus", "3"}, {"driverName", "赵师傅"}}});
        server().reply(QStringLiteral("cancelOrders.do"), QJsonObject{{"result", 2}, {"orderIDsStatus", "2"}});
        server().reply(QStringLiteral("hiddenOrder.do"), QJsonObject{{"result", 1}});
        server().reply(QStringLiteral("orderInfo.do"), QJsonObject{{"orderID", "32"}});
        server().reply(QStringLiteral("submitEvaluate.do"), QJsonObject{{"result", 1}});
        server().reply(QStringLiteral("driverPosition.do"), QJsonObject{{"lat", "30.27"}, {"lon", "120.15"}});
        // Signing in comes before the tab is built, so that the session values every query carries
        // are already set.
        m_world->signIn();

        m_orders = new OrderViewController;
        m_nav = new NavigationController(m_orders);
        m_tabs = new TabBarController;
        m_tabs->setViewControllers({m_nav});
        UiTestDriver::showRoot(m_tabs);
        UiTestDriver::settle();
        // Waits for order 21 in the dispatching list, so the tab's first replies have been handled
        // before any action runs.
        QVERIFY(waitFor([&] { return m_orders->oCurrentOrderView()->cDistributionArr().size() == 1; }));
    }

    void cleanup()
    {
        // Outstanding requests are settled before sign-out and before the world is destroyed.
        settleRequests();
        TestWorld::signOut();
        m_world.reset();
    }

    void eachActionSendsItsValues_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<Query>("query");
        // The version is formatted with %f, so a version of 2.1 would be sent as "2.100000".
        const QString ver = QString::asprintf("%f", double(ClientVersion));
        // These four values go with every request; with adds an operation's own values on top of
        // them.
        const Query session{{"ver", ver}, {"clientTel", kTel}, {"protocol", kToken}, {"agentID", AgentID}};
        // QMap::insert with another map overwrites matching keys, so a row's values would replace
        // session values of the same name.
        const auto with = [&session](const Query &more) {
            Query q = session;
            q.insert(more);
            return q;
        };
        QTest::newRow("badge count") << "the tab appears"
                                     << "reservedOrderCount.do" << session;
        QTest::newRow("current orders") << "the tab appears"
                                        << "reservedOrderList.do" << session;
        QTest::newRow("cancel") << "cancel"
                                << "cancelOrders.do" << with({{"orderIDs", "21"}});
        QTest::newRow("driver position") << "driver map"
                                         << "driverPosition.do" << with({{"driverBh", "HZ0007"}});
        QTest::newRow("first page") << "history"
                                    << "orderList.do" << with({{"page", "1"}});
        QTest::newRow("next page") << "load more"
                                   << "orderList.do" << with({{"page", "2"}});
        QTest::newRow("removal") << "remove"
                                 << "hiddenOrder.do" << with({{"orderID", "32"}});
        // Only the detail request carries no agentID, so its query is built by hand.
        Query detail = session;
        detail.remove("agentID");
        detail.insert("orderID", "32");
        QTest::newRow("detail") << "detail"
                                << "orderInfo.do" << detail;
        QTest::newRow("evaluation") << "evaluate"
                                    << "submitEvaluate.do"
                                    << with({{"orderID", "31"}, {"content", "准时 & 礼貌"}, {"score", "7"}});
    }
    void eachActionSendsItsValues()
    {
        QFETCH(QString, action);
        QFETCH(QString, operation);
        QFETCH(Query, query);
        act(action);
        // The last URL is taken because "load more" first shows the history, which sends
        // orderList.do for page 1, and the page 2 request comes after it.
        QVERIFY(waitFor([&] { return server().count(operation) > 0; }));
        const QUrl sent = server().urls(operation).constLast();
        Query got;
        // FullyDecoded turns percent escapes back into text, so Chinese characters and the
        // ampersand compare as they were typed.
        for (const auto &[key, value] : QUrlQuery(sent).queryItems(QUrl::FullyDecoded))
            got.insert(key, value);
        QCOMPARE(got, query);
    }
};

VEROLT_UI_TEST_MAIN(TestOrdersRequests)
#include "tst_OrdersRequests.moc"
