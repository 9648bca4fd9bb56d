// An order's detail: how many rows a reply gives, what each row shows, and the
// evaluation row with its date.
#include "OrdersTestSupport.h"
#include "ScreenCapture.h"
#include "TestWorld.h"
#include "orders/ListDetailViewController.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/navigation/Window.h"

#include <QtTest>

using namespace orderstest;

namespace {

// The eight detail keys, then extra ones, keys in all.
QJsonObject detailReply(int keys)
{
    // Order matters: the first eight entries are the detail keys and the last two are the
    // evaluation pair, so a key count picks a prefix of this list.
    const QList<QPair<QString, QJsonValue>> all = {
        {"orderID", "20001"},
        {"startAddress", "西湖区文三路"},
        {"endAddress", "滨江区江南大道"},
        {"daijiaTime", "2026-01-01 21:30:00"},
        {"endTime", "2026-01-01 22:10:00"},
        {"driverName", "王师傅"},
        {"agentName", "Verolt代驾服务有限公司"},
        {"totalPrice", 58.5},
        {"evaluation", "准时，开车稳"},
        {"evaluationtime", "2026-01-02 08:00:00"},
    };
    QJsonObject o;
    // The count is capped at the list size, so 11 keys gives the same ten, and zero or a negative
    // count gives an empty object.
    for (int i = 0; i < keys && i < all.size(); ++i)
        o.insert(all.at(i).first, all.at(i).second);
    return o;
}

} // namespace

class TestListDetailViewController : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestWorld> m_world;
    QPointer<ListDetailViewController> m_screen;

    RecordingServer &server() { return m_world->server(); }

    void open()
    {
        auto *root = new ViewController;
        auto *nav = new NavigationController(root);
        UiTestDriver::showRoot(nav);
        m_screen = new ListDetailViewController;
        m_screen->setOrderID(QStringLiteral("20001"));
        nav->pushViewController_animated(m_screen, true);
        UiTestDriver::settle();
        // Waits until exactly one detail request has been made, then until the dictionary is
        // either absent or filled, which covers both the failure cases and the successful ones.
        QVERIFY(waitFor([&] { return server().count(QStringLiteral("orderInfo.do")) == 1; }));
        QVERIFY(waitFor([&] { return !m_screen->cOrderInfoDic() || !m_screen->cOrderInfoDic()->isEmpty(); }));
    }

    TableViewCell *cell(int section, int row)
    {
        // The helper takes the section first, but the IndexPath factory takes the row first, so
        // the arguments are swapped on purpose.
        return m_screen->lTableView()->cellForRowAtIndexPath(IndexPath::indexPathForRow_inSection(row, section));
    }

private slots:
    void init()
    {
        useAppBarColours();
        m_world = std::make_unique<TestWorld>(TestWorld::Recording);
        m_world->signIn();
    }

    void cleanup()
    {
        UiTestDriver::waitForMainQueue();
        m_world.reset();
    }

    void rowCountsFollowTheNumberOfKeys_data()
    {
        QTest::addColumn<int>("keys");
        QTest::addColumn<int>("detailRows");
        QTest::addColumn<int>("evaluationRows");
        // With eight keys or fewer the detail section is empty; nine or ten keys give eight detail
        // rows, and the evaluation section has two rows in every case here.
        QTest::newRow("k = 1") << 1 << 0 << 2;
        QTest::newRow("k = 8: no detail rows") << 8 << 0 << 2;
        QTest::newRow("k = 9") << 9 << 8 << 2;
        QTest::newRow("k = 10") << 10 << 8 << 2;
    }
    void rowCountsFollowTheNumberOfKeys()
    {
        QFETCH(int, keys);
        QFETCH(int, detailRows);
        QFETCH(int, evaluationRows);
        server().reply(QStringLiteral("orderInfo.do"), detailReply(keys));
        open();
        QCOMPARE(m_screen->lTableView()->numberOfRowsInSection(0), detailRows);
        QCOMPARE(m_screen->lTableView()->numberOfRowsInSection(1), evaluationRows);
    }

    void noReplyOrOneThatIsNoObjectShowsNothing_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("no reply") << QByteArray();
        QTest::newRow("a list") << QByteArray(R"([{"orderID":"1"}])");
    }
    // A failed request and a JSON array both leave cOrderInfoDic null and both sections empty.
    void noReplyOrOneThatIsNoObjectShowsNothing()
    {
        QFETCH(QByteArray, body);
        // An empty body stands for a request that gets no reply at all.
        if (body.isEmpty())
            server().fail(QStringLiteral("orderInfo.do"));
        else
            server().reply(QStringLiteral("orderInfo.do"), body);
        open();
        QVERIFY(!m_screen->cOrderInfoDic());
        QCOMPARE(m_screen->lTableView()->numberOfRowsInSection(0), 0);
        QCOMPARE(m_screen->lTableView()->numberOfRowsInSection(1), 0);
    }

    void theRowsShowTheOrder()
    {
        server().reply(QStringLiteral("orderInfo.do"), detailReply(10));
        open();
        QStringList titles, values;
        // The eight detail rows appear in the same order as the keys in the reply.
        for (int row = 0; row < 8; ++row) {
            titles << cell(0, row)->textLabel()->text();
            values << cell(0, row)->detailTextLabel()->text();
        }
        QCOMPARE(titles, QStringList({"订单编号", "开始地址", "结束地址", "开始时间", "结束时间", "司机姓名",
                                      "服务公司", "消费金额"}));
        QCOMPARE(values.at(0), QStringLiteral("20001"));
        QCOMPARE(values.at(5), QStringLiteral("王师傅"));
        // A number where a text was expected shows as its decimal text.
        QCOMPARE(values.at(7), QStringLiteral("58.5"));
        QCOMPARE(cell(1, 0)->textLabel()->text(), QStringLiteral("评价详情"));
        TableViewCell *evaluation = cell(1, 1);
        // The static_cast assumes the tagged view is a Label; the evaluation cell holds both
        // tagged labels.
        QCOMPARE(static_cast<Label *>(evaluation->viewWithTag(ListDetailViewController::EvaluationTag))->text(),
                 QStringLiteral("准时，开车稳"));
        // Only the date part of the stored date and time is shown.
        QCOMPARE(static_cast<Label *>(evaluation->viewWithTag(ListDetailViewController::EvaluationTimeTag))->text(),
                 QStringLiteral("2026-01-02"));
        // The tagged labels belong only to the evaluation cell, so a detail cell must not have
        // them.
        QVERIFY(!cell(0, 0)->viewWithTag(ListDetailViewController::EvaluationTag));
        ScreenCapture::capture(m_screen, QStringLiteral("ListDetailViewController"));
    }

    void theEvaluationDate_data()
    {
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("shown");
        // A missing time and a 7-character one both show an empty text, while an 8-character text
        // without a blank is shown whole.
        QTest::newRow("missing") << QString() << QString("");
        QTest::newRow("7 characters") << QStringLiteral("2026-01") << QString("");
        QTest::newRow("8 characters, no blank") << QStringLiteral("20260102") << QStringLiteral("20260102");
        QTest::newRow("date and time") << QStringLiteral("2026-01-02 08:00:00") << QStringLiteral("2026-01-02");
    }
    void theEvaluationDate()
    {
        QFETCH(QString, time);
        QFETCH(QString, shown);
        QCOMPARE(ListDetailViewController::evaluationDate(time), shown);
    }
};

VEROLT_UI_TEST_MAIN(TestListDetailViewController)
#include "tst_ListDetailViewController.moc"
