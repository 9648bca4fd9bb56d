// Reading the orders tab's replies: the badge count, the split of the current orders,
// the order detail and the evaluation's outcome.
#include "orders/OrdersReplies.h"

#include "core/DecodedReply.h"

#include <QtTest>

using Evaluation = OrdersReplies::Evaluation;

// Each test turns raw reply bytes into a decoded reply with decodedReply and checks what
// OrdersReplies reads from it. An empty QByteArray is the row used for no reply at all.
class TestOrdersReplies : public QObject
{
    Q_OBJECT

private slots:
    void orderCount_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<qint64>("count"); // -1: no count
        QTest::newRow("a count") << QByteArray(R"({"result":1,"count":3})") << qint64(3);
        // Result and count given as JSON strings are read as numbers, so "2" gives 2.
        QTest::newRow("texts") << QByteArray(R"({"result":"1","count":"2"})") << qint64(2);
        // An accepted reply with no count field reads as zero, not as absent.
        QTest::newRow("no count reads 0") << QByteArray(R"({"result":1})") << qint64(0);
        // A result of 0 refuses the reply, so the count of 3 beside it is ignored.
        QTest::newRow("refused") << QByteArray(R"({"result":0,"count":3})") << qint64(-1);
        // Only a top-level object is read, so the same fields wrapped in an array give no count.
        QTest::newRow("an array") << QByteArray(R"([{"result":1,"count":3}])") << qint64(-1);
        QTest::newRow("no reply") << QByteArray() << qint64(-1);
    }
    void orderCount()
    {
        QFETCH(QByteArray, reply);
        QFETCH(qint64, count);
        QCOMPARE(OrdersReplies::orderCount(decodedReply(reply)).value_or(-1), count);
    }

    void currentOrdersSplitByDriverStatus()
    {
        // Strings and numbers for driverStatus are read alike. Status 1 or no status goes to
        // dispatching, and 2, 3 and 4 go to accepted, in the order given. The non-object entry
        // "stray" is dropped.
        const auto orders = OrdersReplies::currentOrders(decodedReply(R"([{"orderID":"1","driverStatus":"2"},
            {"orderID":"2","driverStatus":1}, {"orderID":"3","driverStatus":4}, "stray", {"orderID":"4"},
            {"orderID":"5","driverStatus":"3"}])"));
        auto ids = [](const QList<QJsonObject> &list) {
            QStringList out;
            for (const QJsonObject &o : list)
                out.append(o.value(QStringLiteral("orderID")).toString());
            return out;
        };
        QCOMPARE(ids(orders.accepted), QStringList({"1", "3", "5"}));
        QCOMPARE(ids(orders.dispatching), QStringList({"2", "4"}));
        // A lone object, not an array, yields no accepted orders.
        QVERIFY(OrdersReplies::currentOrders(decodedReply(R"({"orderID":"1"})")).accepted.isEmpty());
        // No reply yields empty lists rather than a failure.
        QVERIFY(OrdersReplies::currentOrders(std::nullopt).dispatching.isEmpty());
    }

    void onlyAnObjectIsADetail()
    {
        QCOMPARE(OrdersReplies::detail(decodedReply(R"({"orderID":"1"})")),
                 std::optional(QJsonObject{{"orderID", "1"}}));
        // An empty object is still a detail, which is distinct from no detail.
        QCOMPARE(OrdersReplies::detail(decodedReply(R"({})")), std::optional(QJsonObject()));
        // An array is refused even when it holds an object.
        QVERIFY(!OrdersReplies::detail(decodedReply(R"([{"orderID":"1"}])")));
        QVERIFY(!OrdersReplies::detail(std::nullopt));
    }

    void evaluation_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("outcome");
        QTest::newRow("taken") << QByteArray(R"({"result":1})") << int(Evaluation::Taken);
        QTest::newRow("taken, a text") << QByteArray(R"({"result":"1"})") << int(Evaluation::Taken);
        // Any reply that is not an object with result 1 lands here, including the array in the
        // next row, so only a missing reply gives NoReply.
        QTest::newRow("evaluated before") << QByteArray(R"({"result":0})") << int(Evaluation::AlreadyEvaluated);
        QTest::newRow("another shape") << QByteArray(R"([1])") << int(Evaluation::AlreadyEvaluated);
        QTest::newRow("no reply") << QByteArray() << int(Evaluation::NoReply);
    }
    void evaluation()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, outcome);
        // The expected outcomes are stored as int in the data table, so the enum is cast before
        // comparing.
        QCOMPARE(int(OrdersReplies::evaluation(decodedReply(reply))), outcome);
    }
};

QTEST_GUILESS_MAIN(TestOrdersReplies)
#include "tst_OrdersReplies.moc"
