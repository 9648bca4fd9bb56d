// Reading the ordering replies: the dispatch poll's status list, the booking and the
// order form's outcome, for the shapes the server sends and a few it should not.
#include "ordering/OrderingReplies.h"

#include "core/DecodedReply.h"

#include <QtTest>

namespace {

using Kind = OrderingReplies::DispatchStatus::Kind;
using Booked = OrderingReplies::Booking::Outcome;
using Submission = OrderingReplies::Submission;

} // namespace

// Table-driven checks of the three reply readers and of the masked evaluations log copy. Each raw
// reply goes through decodedReply before it reaches a reader, so an empty byte array and a
// top-level array are tested alongside objects.
class TestOrderingReplies : public QObject
{
    Q_OBJECT

private slots:
    // Each row holds the raw reply, the expected Kind as an int, and the dispatched and refused
    // counts. A lone status maps straight to a kind: 1 is taken, 2 is refused and 0 is waiting. A
    // comma list counts its 1s and 2s; with no 0 left it is Decided, and with a 0 it is Undecided.
    void dispatchStatus_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("dispatched");
        QTest::addColumn<int>("refused");
        // A lone status sets only the kind, so both counts stay 0 even for a taken order; the next
        // row checks that a JSON number reads the same as the text.
        QTest::newRow("one taken") << QByteArray(R"({"orderIDsStatus":"1"})") << int(Kind::Dispatched) << 0 << 0;
        QTest::newRow("one taken, a number")
            << QByteArray(R"({"orderIDsStatus":1})") << int(Kind::Dispatched) << 0 << 0;
        QTest::newRow("one refused") << QByteArray(R"({"orderIDsStatus":"2"})") << int(Kind::NotDispatched) << 0 << 0;
        QTest::newRow("one waiting") << QByteArray(R"({"orderIDsStatus":"0"})") << int(Kind::Waiting) << 0 << 0;
        QTest::newRow("three waiting") << QByteArray(R"({"orderIDsStatus":"0,0,0"})") << int(Kind::Waiting) << 0 << 0;
        // In "1,2,1" there are two 1s, so dispatched is 2, and one 2, so refused is 1; no 0
        // remains, so the list is Decided.
        QTest::newRow("all decided") << QByteArray(R"({"orderIDsStatus":"1,2,1"})") << int(Kind::Decided) << 2 << 1;
        QTest::newRow("all refused") << QByteArray(R"({"orderIDsStatus":"2,2"})") << int(Kind::Decided) << 0 << 2;
        // The trailing 0 keeps the list Undecided, but the 1 before it is still counted.
        QTest::newRow("one still waiting")
            << QByteArray(R"({"orderIDsStatus":"1,0"})") << int(Kind::Undecided) << 1 << 0;
        // Three zeros still read as Waiting, but a fourth makes the same all-waiting list
        // Undecided, with both counts 0.
        QTest::newRow("four waiting is a list")
            << QByteArray(R"({"orderIDsStatus":"0,0,0,0"})") << int(Kind::Undecided) << 0 << 0;
        // A missing key, a null value, a top-level array and an empty reply all give Unknown with
        // zero counts.
        QTest::newRow("missing") << QByteArray(R"({"result":1})") << int(Kind::Unknown) << 0 << 0;
        QTest::newRow("null") << QByteArray(R"({"orderIDsStatus":null})") << int(Kind::Unknown) << 0 << 0;
        QTest::newRow("an array") << QByteArray(R"([{"orderIDsStatus":"1"}])") << int(Kind::Unknown) << 0 << 0;
        QTest::newRow("no reply") << QByteArray() << int(Kind::Unknown) << 0 << 0;
    }
    void dispatchStatus()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, kind);
        QFETCH(int, dispatched);
        QFETCH(int, refused);
        const OrderingReplies::DispatchStatus status = OrderingReplies::dispatchStatus(decodedReply(reply));
        // The data columns hold plain ints, so the enum is cast before comparing.
        QCOMPARE(int(status.kind), kind);
        QCOMPARE(status.dispatched, dispatched);
        QCOMPARE(status.refused, refused);
    }

    void booking_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("ids");
        // Booked needs result 1, as a number or as text, and at least one order id. An id array is
        // joined with commas; a single string id is taken as is.
        QTest::newRow("booked") << QByteArray(R"({"result":1,"orderID":["20001","20002"]})") << int(Booked::Booked)
                                << "20001,20002";
        QTest::newRow("booked, result a text")
            << QByteArray(R"({"result":"1","orderID":"20003"})") << int(Booked::Booked) << "20003";
        // Result 1 with an empty id array still counts as Failed.
        QTest::newRow("1 without an order") << QByteArray(R"({"result":1,"orderID":[]})") << int(Booked::Failed) << "";
        // Result 2 is OverLimit, and the ids stay empty even though the server sent one.
        QTest::newRow("over the limit") << QByteArray(R"({"result":2,"orderID":["20001"]})") << int(Booked::OverLimit)
                                        << "";
        QTest::newRow("refused") << QByteArray(R"({"result":0})") << int(Booked::Failed) << "";
        QTest::newRow("an array") << QByteArray(R"([{"result":1,"orderID":"1"}])") << int(Booked::Failed) << "";
        QTest::newRow("no reply") << QByteArray() << int(Booked::Failed) << "";
    }
    void booking()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, outcome);
        QFETCH(QString, ids);
        const OrderingReplies::Booking booking = OrderingReplies::booking(decodedReply(reply));
        QCOMPARE(int(booking.outcome), outcome);
        QCOMPARE(booking.orderIDs, ids);
    }

    void submission_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("outcome");
        // The outcome depends only on result: 1 in either form is Sent and 2 is OverLimit.
        // Anything else, a missing result, an array or no reply is Failed.
        QTest::newRow("sent") << QByteArray(R"({"result":1})") << int(Submission::Sent);
        QTest::newRow("sent, a text") << QByteArray(R"({"result":"1"})") << int(Submission::Sent);
        QTest::newRow("over the limit") << QByteArray(R"({"result":2})") << int(Submission::OverLimit);
        QTest::newRow("refused") << QByteArray(R"({"result":0})") << int(Submission::Failed);
        QTest::newRow("missing") << QByteArray(R"({})") << int(Submission::Failed);
        QTest::newRow("an array") << QByteArray(R"([{"result":1}])") << int(Submission::Failed);
        QTest::newRow("no reply") << QByteArray() << int(Submission::Failed);
    }
    void submission()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, outcome);
        QCOMPARE(int(OrderingReplies::submission(decodedReply(reply))), outcome);
    }

    void theEvaluationsLogShowsNumbersMasked()
    {
        // Two of the three entries are objects; the bare string in the middle checks how each
        // reader treats a stray entry.
        const auto reply = decodedReply(R"([{"clientTel":"13912345678","commentNum":5},"stray",{"commentNum":4}])");
        // The evaluation list keeps only the object entries.
        QCOMPARE(OrderingReplies::evaluations(reply).size(), 2);
        // The log copy keeps every entry, the stray string included, and masks clientTel to its
        // first three and last two digits with five stars between.
        QCOMPARE(QJsonDocument(*OrderingReplies::evaluationsForLog(reply)).toJson(QJsonDocument::Compact),
                 QByteArray(R"([{"clientTel":"139*****78","commentNum":5},"stray",{"commentNum":4}])"));
        // With no decoded reply there is nothing to log, so the log copy is empty.
        QVERIFY(!OrderingReplies::evaluationsForLog(std::nullopt));
    }
};

// Only parsing is tested, so no GUI application is needed.
QTEST_GUILESS_MAIN(TestOrderingReplies)
#include "tst_OrderingReplies.moc"
