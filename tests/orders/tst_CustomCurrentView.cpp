// The current orders as the customer sees them: which section an order lands in, its
// status text, the cell parts that change when a cell is reused, and the cancel, call
// and position buttons acting on the order whose button was tapped.
#include "OrdersTestSupport.h"
#include "ScreenCapture.h"
#include "TestWorld.h"
#include "orders/CustomCurrentView.h"
#include "platform/foundation/UrlOpener.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/dialogs/ActionSheet.h"
#include "platform/ui/dialogs/AlertView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/navigation/ViewController.h"
#include "platform/ui/navigation/Window.h"
#include "ui/RatingView.h"

#include <QtTest>

using namespace orderstest;

namespace {

// Builds one reply record with the given id and a fixed start address. driverStatus is added only
// when status is not undefined, so passing QJsonValue::Undefined gives a record with no status key
// at all. Keys in extra are inserted last and replace any base key of the same name.
QJsonObject order(const QString &id, const QJsonValue &status, const QJsonObject &extra = {})
{
    QJsonObject o{{QStringLiteral("orderID"), id}, {QStringLiteral("startAddress"), QStringLiteral("西湖区文三路")}};
    if (!status.isUndefined())
        o.insert(QStringLiteral("driverStatus"), status);
    for (auto it = extra.begin(); it != extra.end(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

// An order a driver has taken: the driver's fields are added to order(). driverBh becomes "D0"
// followed by the id, for example "D012" for id "12". driverLevel 7 is the rating the stars are
// expected to show.
QJsonObject accepted(const QString &id, const QString &status, const QString &tel = QStringLiteral("138-0013-8000"))
{
    return order(id, status,
                 {{QStringLiteral("driverName"), QStringLiteral("王师傅")},
                  {QStringLiteral("driverTel"), tel},
                  {QStringLiteral("driverLevel"), 7},
                  {QStringLiteral("driverBh"), QStringLiteral("D0") + id},
                  {QStringLiteral("driverPhotoUrl"), QStringLiteral("photo/driver_default.png")}});
}

// Records what the list asks of its host. Each position tap appends the record it was given to
// asked, and each downloadOrderCounter call adds one to counts.
class LocationHost : public CustomDriverLocationProtocol
{
public:
    QList<QJsonObject> asked;
    int counts = 0;
    void customEnterMapViewForDriverLocation(const QJsonObject &o) override { asked.append(o); }
    void downloadOrderCounter() override { ++counts; }
};

} // namespace

class TestCustomCurrentView : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestWorld> m_world;
    std::unique_ptr<LogCapture> m_log;
    // The log prefix that load() counts to tell that a fetched list has been applied.
    const QString kApplied = QStringLiteral("当前订单数据 arr = ");
    // QPointer members become null if the controller or list is destroyed, instead of dangling.
    QPointer<ViewController> m_host;
    QPointer<CustomCurrentView> m_list;
    // URLs handed to the recorder installed in init(), in the order they were opened.
    QStringList m_opened;

    RecordingServer &server() { return m_world->server(); }

    // Puts a fresh 320×455 list inside a new root controller. init() calls it last, so every case
    // starts from an empty, freshly shown list.
    void show()
    {
        m_host = new ViewController;
        m_list = new CustomCurrentView(QRectF(0, 0, 320, 455));
        m_host->view()->addSubview(m_list);
        UiTestDriver::showRoot(m_host);
    }

    // Fetches with the given reply and waits until it is shown.
    void load(const QJsonArray &orders)
    {
        server().reply(QStringLiteral("reservedOrderList.do"), orders);
        // Counting before the fetch means a line left by an earlier load cannot satisfy the wait;
        // the count must grow past this value.
        const int before = linesStartingWith(*m_log, kApplied);
        m_list->downloadCurrentOrderInfo();
        QVERIFY(waitFor([&] { return linesStartingWith(*m_log, kApplied) > before; }));
    }

    // Takes the section first and the row second, while the IndexPath factory takes the row first.
    TableViewCell *cell(int section, int row)
    {
        return m_list->cTableView()->cellForRowAtIndexPath(IndexPath::indexPathForRow_inSection(row, section));
    }
    // The cast is not checked, so the tag must name a Label. part() is used where only visibility,
    // frame or a non-label type matters.
    static Label *label(TableViewCell *c, int tag) { return static_cast<Label *>(c->viewWithTag(tag)); }
    static View *part(TableViewCell *c, int tag) { return c->viewWithTag(tag); }

private slots:
    void init()
    {
        useAppBarColours();
        m_world = std::make_unique<TestWorld>(TestWorld::Recording);
        m_log = std::make_unique<LogCapture>();
        m_world->signIn();
        m_opened.clear();
        // The recorder returns true, so opening counts as done while the URL is only appended to
        // m_opened. cleanup() removes it again by passing nullptr.
        UrlOpener::setRecorderForTesting([this](const QString &url) {
            m_opened.append(url);
            return true;
        });
        show();
    }

    void cleanup()
    {
        // Drains the main queue before removing the recorder and destroying the log and world, so
        // work still queued from the case finds them in place.
        UiTestDriver::waitForMainQueue();
        UrlOpener::setRecorderForTesting(nullptr);
        m_log.reset();
        m_world.reset();
    }

    // Section 0's row count from the number of accepted and dispatching orders. When both lists
    // are empty, one empty-list row is shown. Dispatching orders alone leave section 0 with no
    // rows, for example 0 and 2 give 0. Otherwise there is one row per accepted order, for example
    // 1 and 1 give 1.
    void rowsOfTheAcceptedSection_data()
    {
        QTest::addColumn<int>("accepted");
        QTest::addColumn<int>("dispatching");
        QTest::addColumn<int>("rows");
        QTest::newRow("both empty: the empty-list row") << 0 << 0 << 1;
        QTest::newRow("one accepted") << 1 << 0 << 1;
        QTest::newRow("two accepted") << 2 << 0 << 2;
        QTest::newRow("only dispatching: no row") << 0 << 2 << 0;
        QTest::newRow("one of each") << 1 << 1 << 1;
    }
    void rowsOfTheAcceptedSection()
    {
        QFETCH(int, accepted);
        QFETCH(int, dispatching);
        QFETCH(int, rows);
        QCOMPARE(CustomCurrentView::acceptedSectionRows(accepted, dispatching), rows);
    }

    // Status "2", "3" and "4" map to their texts, each followed by a space. For "3", a non-empty
    // code is appended in brackets. A missing code and an empty code give the same text. JSON
    // numbers are read as their decimal text, so status 3 with code 4821 matches the string case.
    void statusTexts_data()
    {
        QTest::addColumn<QJsonObject>("record");
        QTest::addColumn<QString>("text");
        QTest::newRow("on the way") << order("1", QStringLiteral("2")) << QStringLiteral("来途中 ");
        QTest::newRow("arrived with a code")
            << order("1", QStringLiteral("3"), {{QStringLiteral("code"), QStringLiteral("4821")}})
            << QStringLiteral("已就位 [订单验证码:4821]");
        QTest::newRow("arrived, empty code")
            << order("1", QStringLiteral("3"), {{QStringLiteral("code"), QStringLiteral("")}})
            << QStringLiteral("已就位 ");
        QTest::newRow("arrived, no code") << order("1", QStringLiteral("3")) << QStringLiteral("已就位 ");
        QTest::newRow("in service") << order("1", QStringLiteral("4")) << QStringLiteral("服务中 ");
        QTest::newRow("numbers read as their decimal text")
            << order("1", 3, {{QStringLiteral("code"), 4821}}) << QStringLiteral("已就位 [订单验证码:4821]");
    }
    void statusTexts()
    {
        QFETCH(QJsonObject, record);
        QFETCH(QString, text);
        QCOMPARE(CustomCurrentView::statusText(record), text);
    }

    // Statuses "1" and "5" and a missing status all go to the dispatching section, in the order of
    // the reply. Only the "2" order is accepted, so the sections hold 1 and 3 rows.
    void ordersLandInTheirSectionInReplyOrder()
    {
        load({order("11", QStringLiteral("1")), accepted("12", QStringLiteral("2")), order("13", QStringLiteral("5")),
              order("14", QJsonValue::Undefined)});
        QCOMPARE(m_list->cCurrentOrderArr().size(), 1);
        QStringList dispatching;
        for (const QJsonObject &o : m_list->cDistributionArr())
            dispatching << o.value(QStringLiteral("orderID")).toString();
        QCOMPARE(dispatching, QStringList({"11", "13", "14"}));
        QCOMPARE(m_list->cTableView()->numberOfRowsInSection(0), 1);
        QCOMPARE(m_list->cTableView()->numberOfRowsInSection(1), 3);

        // The first dispatching row shows "派发中" in red, the order id as its first value and the
        // start address as its second, with the titles in blue.
        TableViewCell *first = cell(1, 0);
        QCOMPARE(label(first, CustomCurrentView::StatusTag)->text(), QStringLiteral("派发中"));
        QCOMPARE(label(first, CustomCurrentView::StatusTag)->textColor(), QColor(Qt::red));
        QCOMPARE(label(first, CustomCurrentView::Label1Tag)->textColor(), QColor(Qt::blue));
        QCOMPARE(label(first, CustomCurrentView::Value1Tag)->text(), QStringLiteral("11"));
        QCOMPARE(label(first, CustomCurrentView::Label2Tag)->text(), QStringLiteral("服务位置:"));
        QCOMPARE(label(first, CustomCurrentView::Label2Tag)->textColor(), QColor(Qt::blue));
        QCOMPARE(label(first, CustomCurrentView::Value2Tag)->text(), QStringLiteral("西湖区文三路"));
        // The payment card heads the list.
        QVERIFY(UiTestDriver::isShowing(QStringLiteral("扫描二维码结算"), m_list));
        // A dispatching row has no driver, so its stars are hidden. The cancel button sits at a
        // fixed frame near the right edge of the 320-point row.
        QVERIFY(part(first, CustomCurrentView::StarsTag)->isHidden());
        QCOMPARE(part(first, CustomCurrentView::CancelTag)->frame(), QRectF(260, 20, 30, 30));
        // Saves a picture of the host under this name.
        ScreenCapture::capture(m_host, QStringLiteral("CustomCurrentView-mixed"));
    }

    // A reply that is a JSON object, and a body that is not JSON at all, both empty the list.
    void aReplyThatIsNoListOrNoReplyShowsTheEmptyRow_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("object") << QByteArray(R"({"result":1})");
        QTest::newRow("not json") << QByteArray("<html>");
    }
    void aReplyThatIsNoListOrNoReplyShowsTheEmptyRow()
    {
        QFETCH(QByteArray, body);
        // An accepted order is loaded first. Without it, cCurrentOrderArr would already be empty
        // and the wait below would pass before the bad reply was handled.
        load({accepted("12", QStringLiteral("2"))});
        server().reply(QStringLiteral("reservedOrderList.do"), body);
        m_list->downloadCurrentOrderInfo();
        QVERIFY(waitFor([&] { return m_list->cCurrentOrderArr().isEmpty(); }));
        QCOMPARE(m_list->cTableView()->numberOfRowsInSection(0), 1);
        QCOMPARE(m_list->cTableView()->numberOfRowsInSection(1), 0);
        TableViewCell *empty = cell(0, 0);
        QCOMPARE(label(empty, CustomCurrentView::StatusTag)->text(), QStringLiteral("暂无订单"));
        // Walks every tag from PhotoTag to CancelTag. In the empty row only the status label is
        // visible, and every other part is hidden.
        for (int tag = CustomCurrentView::PhotoTag; tag <= CustomCurrentView::CancelTag; ++tag)
            QCOMPARE(part(empty, tag)->isHidden(), tag != CustomCurrentView::StatusTag);
    }

    // The same cell shows an order on the way, then one in service, then on the way again.
    void aReusedCellShowsThePositionButtonOnlyWhenTheDriverIsNotServing()
    {
        // The same order comes back with status "2", then "4", then "2". The same cell object is
        // checked after each load, so every part must be set again each time the cell is filled.
        load({accepted("12", QStringLiteral("2"))});
        TableViewCell *c = cell(0, 0);
        QVERIFY(!part(c, CustomCurrentView::LocationTag)->isHidden());
        QCOMPARE(label(c, CustomCurrentView::StatusTag)->text(), QStringLiteral("来途中 "));
        QCOMPARE(label(c, CustomCurrentView::StatusTag)->textColor(), QColor(Qt::red));
        QCOMPARE(label(c, CustomCurrentView::Label1Tag)->text(), QStringLiteral("司机:"));
        QCOMPARE(label(c, CustomCurrentView::Label1Tag)->textColor(), QColor(Qt::blue));
        QCOMPARE(label(c, CustomCurrentView::Value1Tag)->text(), QStringLiteral("王师傅"));
        QCOMPARE(label(c, CustomCurrentView::Label2Tag)->textColor(), QColor(Qt::blue));
        QCOMPARE(label(c, CustomCurrentView::Value2Tag)->text(), QStringLiteral("138-0013-8000"));
        // The rating equals the driverLevel of 7 given by accepted().
        QCOMPARE(static_cast<RatingView *>(part(c, CustomCurrentView::StarsTag))->rating(), 7);

        // In service ("4"), the position button hides while the call button stays visible.
        load({accepted("12", QStringLiteral("4"))});
        QCOMPARE(cell(0, 0), c);
        QVERIFY(part(c, CustomCurrentView::LocationTag)->isHidden());
        QVERIFY(!part(c, CustomCurrentView::CallTag)->isHidden());
        QCOMPARE(label(c, CustomCurrentView::StatusTag)->text(), QStringLiteral("服务中 "));

        load({accepted("12", QStringLiteral("2"))});
        QVERIFY(!part(c, CustomCurrentView::LocationTag)->isHidden());
        ScreenCapture::capture(m_host, QStringLiteral("CustomCurrentView-accepted"));
    }

    // The host must receive the record exactly as the server sent it, compared field for field
    // with what accepted() built.
    void thePositionButtonHandsTheHostTheWholeRecord()
    {
        LocationHost host;
        m_list->setCDelegate(&host);
        const QJsonObject record = accepted("12", QStringLiteral("2"));
        load({record});
        QVERIFY(UiTestDriver::tap(part(cell(0, 0), CustomCurrentView::LocationTag)));
        QCOMPARE(host.asked, QList<QJsonObject>({record}));
    }

    void callingDialsTheDigitsOfTheNumberShown_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("driverTel");
        QTest::addColumn<QStringList>("opened");
        QTest::newRow("hotline") << 0 << QStringLiteral("138-0013-8000")
                                 << QStringList{QStringLiteral("tel://")
                                                + CustomCurrentView::dialledNumber(HotlineNumber)};
        QTest::newRow("driver with dashes") << 1 << QStringLiteral("138-0013-8000") << QStringList{"tel://13800138000"};
        QTest::newRow("driver with a country code")
            << 1 << QStringLiteral("+86 138 0013 8000") << QStringList{"tel://+8613800138000"};
        QTest::newRow("no digits: nothing dialled") << 1 << QStringLiteral("(none)") << QStringList();
        QTest::newRow("close") << 2 << QStringLiteral("138-0013-8000") << QStringList();
    }
    void callingDialsTheDigitsOfTheNumberShown()
    {
        QFETCH(int, button);
        QFETCH(QString, driverTel);
        QFETCH(QStringList, opened);
        load({accepted("12", QStringLiteral("2"), driverTel)});
        QVERIFY(UiTestDriver::tap(part(cell(0, 0), CustomCurrentView::CallTag)));
        ActionSheet *sheet = UiTestDriver::topActionSheet();
        QVERIFY(sheet);
        // The sheet's driver title shows the number as sent, dashes and spaces included.
        QCOMPARE(sheet->buttonTitleAtIndex(1), QStringLiteral("司机电话:") + driverTel);
        // The list changes under the open sheet; the sheet still dials what it shows.
        load({accepted("99", QStringLiteral("2"), QStringLiteral("139-9999-9999"))});
        QVERIFY(UiTestDriver::tapActionSheetButton(sheet, button));
        QCOMPARE(m_opened, opened);
    }

    // The confirmation names the order whose button was tapped, even after a reload
    // moved another order into that row.
    void cancellingSendsTheOrderThatWasTapped()
    {
        // Two dispatching orders; the cancel button of row 1 belongs to order "22". The list is
        // reloaded with "30" and "31" while the confirmation is open. Confirming must still send
        // "22", not "31", which now fills that row.
        load({order("21", QStringLiteral("1")), order("22", QStringLiteral("1"))});
        QVERIFY(UiTestDriver::tap(part(cell(1, 1), CustomCurrentView::CancelTag)));
        AlertView *confirm = UiTestDriver::topAlert();
        QVERIFY(confirm);
        QCOMPARE(confirm->title(), QStringLiteral("温馨提醒：确认取消该订单?"));
        load({order("30", QStringLiteral("1")), order("31", QStringLiteral("1"))});

        // Confirming is button 1. The confirmation has two buttons and the result alert has one,
        // so waiting for a one-button alert waits for the result.
        server().reply(QStringLiteral("cancelOrders.do"), QJsonObject{{"result", 2}, {"orderIDsStatus", "2"}});
        QVERIFY(UiTestDriver::tapAlertButton(confirm, 1));
        QVERIFY(waitFor([&] { return UiTestDriver::topAlert() && UiTestDriver::topAlert()->numberOfButtons() == 1; }));
        QCOMPARE(server().lastValue(QStringLiteral("cancelOrders.do"), QStringLiteral("orderIDs")),
                 QStringLiteral("22"));
    }

    // The cancellation counts as done only when result is 2, as a string or a number, and every
    // comma-separated entry of orderIDsStatus is 2. "1,2" and "2,0" fail, as do a missing status
    // list and a request that gets no reply.
    void theCancellationResultFollowsTheRule_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("title");
        const QString ok = QStringLiteral("温馨提醒：当前订单已成功取消。");
        const QString failed = QStringLiteral("温馨提醒：当前订单取消失败。");
        QTest::newRow("cancelled") << QByteArray(R"({"result":2,"orderIDsStatus":"2"})") << ok;
        QTest::newRow("cancelled, status a number") << QByteArray(R"({"result":"2","orderIDsStatus":2})") << ok;
        QTest::newRow("one already taken") << QByteArray(R"({"result":2,"orderIDsStatus":"1,2"})") << failed;
        QTest::newRow("one still dispatching") << QByteArray(R"({"result":2,"orderIDsStatus":"2,0"})") << failed;
        QTest::newRow("result not 2") << QByteArray(R"({"result":1,"orderIDsStatus":"2"})") << failed;
        QTest::newRow("no status list") << QByteArray(R"({"result":2})") << failed;
        QTest::newRow("no reply") << QByteArray() << failed;
    }
    void theCancellationResultFollowsTheRule()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, title);
        load({order("21", QStringLiteral("1"))});
        // An empty reply in the table makes the server fail the request instead of answering it.
        if (reply.isEmpty())
            server().fail(QStringLiteral("cancelOrders.do"));
        else
            server().reply(QStringLiteral("cancelOrders.do"), reply);
        QVERIFY(UiTestDriver::tap(part(cell(1, 0), CustomCurrentView::CancelTag)));
        QVERIFY(UiTestDriver::tapAlertButton(UiTestDriver::topAlert(), 1));
        QVERIFY(waitFor([&] { return UiTestDriver::topAlert() != nullptr; }));
        AlertView *result = UiTestDriver::topAlert();
        QCOMPARE(result->title(), title);
        QCOMPARE(result->numberOfButtons(), 1);
        // The list is fetched again only when the customer closes the result.
        const int fetches = server().count(QStringLiteral("reservedOrderList.do"));
        QVERIFY(UiTestDriver::tapAlertButton(result, 0));
        QVERIFY(waitFor([&] { return server().count(QStringLiteral("reservedOrderList.do")) == fetches + 1; }));
    }

    // Closing the confirmation (button 0) sends no cancel request but still fetches the list
    // again. The host must then have been asked to count exactly once.
    void closingTheConfirmationSendsNothingButRefreshes()
    {
        LocationHost host;
        m_list->setCDelegate(&host);
        load({order("21", QStringLiteral("1"))});
        const int fetches = server().count(QStringLiteral("reservedOrderList.do"));
        QVERIFY(UiTestDriver::tap(part(cell(1, 0), CustomCurrentView::CancelTag)));
        QVERIFY(UiTestDriver::tapAlertButton(UiTestDriver::topAlert(), 0));
        QVERIFY(waitFor([&] { return server().count(QStringLiteral("reservedOrderList.do")) == fetches + 1; }));
        QCOMPARE(server().count(QStringLiteral("cancelOrders.do")), 0);
        // The host's badge follows: it is asked to count again.
        QCOMPARE(host.counts, 1);
    }
};

VEROLT_UI_TEST_MAIN(TestCustomCurrentView)
#include "tst_CustomCurrentView.moc"
