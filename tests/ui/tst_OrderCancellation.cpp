// Whether a cancelOrders.do reply means the orders are gone: the result code and the
// status list must both say so, whatever shape the server sends them in.
#include "ui/OrderCancellation.h"

#include <QtTest>

// Each row of judgesReplies_data is parsed and judged here. The rows expect success only when
// result is 2, as a number or as text, and the status list holds only 2s or a 3, as text or as a
// number; a 1 or a 0 anywhere, a missing or null field, or a top-level array counts as not
// cancelled.
class TestOrderCancellation : public QObject
{
    Q_OBJECT
private slots:
    void judgesReplies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("succeeded");
        QTest::newRow("all cancelled") << QByteArray(R"({"result":2,"orderIDsStatus":"2,2"})") << true;
        QTest::newRow("other code") << QByteArray(R"({"result":2,"orderIDsStatus":"3"})") << true;
        QTest::newRow("result as text") << QByteArray(R"({"result":"2","orderIDsStatus":"2"})") << true;
        QTest::newRow("status as number") << QByteArray(R"({"result":2,"orderIDsStatus":2})") << true;
        QTest::newRow("one taken") << QByteArray(R"({"result":2,"orderIDsStatus":"2,1"})") << false;
        // The status is expected to fail on 10, as text or as a number, just as it would on a lone
        // 1.
        QTest::newRow("ten has a one") << QByteArray(R"({"result":2,"orderIDsStatus":"10"})") << false;
        QTest::newRow("number ten") << QByteArray(R"({"result":2,"orderIDsStatus":10})") << false;
        QTest::newRow("still dispatching") << QByteArray(R"({"result":2,"orderIDsStatus":"0"})") << false;
        QTest::newRow("no status") << QByteArray(R"({"result":2})") << false;
        QTest::newRow("null status") << QByteArray(R"({"result":2,"orderIDsStatus":null})") << false;
        QTest::newRow("result 1") << QByteArray(R"({"result":1,"orderIDsStatus":"2"})") << false;
        QTest::newRow("no result") << QByteArray(R"({"orderIDsStatus":"2"})") << false;
        // The same fields wrapped in an array are expected to fail, so only a JSON object at the
        // root is accepted.
        QTest::newRow("an array") << QByteArray(R"([{"result":2,"orderIDsStatus":"2"}])") << false;
    }
    void judgesReplies()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, succeeded);
        const auto doc = QJsonDocument::fromJson(body);
        // fromJson gives a null document on a parse error, so this guard keeps every false row a
        // test of read and not of the parser.
        QVERIFY(!doc.isNull());
        // Only the Cancelled outcome counts as success here, so any other outcome matches a row
        // that expects false.
        QCOMPARE(OrderCancellation::read(doc) == OrderCancellation::Outcome::Cancelled, succeeded);
    }

    void noReplyIsAFailure()
    {
        // read takes an optional document, and nullopt stands for no reply at all, which must come
        // out as Failed.
        QCOMPARE(OrderCancellation::read(std::nullopt), OrderCancellation::Outcome::Failed);
        QCOMPARE(OrderCancellation::message(OrderCancellation::Outcome::Failed),
                 QStringLiteral("温馨提醒：当前订单取消失败。"));
        QCOMPARE(OrderCancellation::message(OrderCancellation::Outcome::Cancelled),
                 QStringLiteral("温馨提醒：当前订单已成功取消。"));
    }
};

QTEST_GUILESS_MAIN(TestOrderCancellation)
#include "tst_OrderCancellation.moc"
