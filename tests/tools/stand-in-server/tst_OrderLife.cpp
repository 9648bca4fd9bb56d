// An order's life as the customer's requests see it: dispatching, taken, arrived,
// in service, finished, in the history, evaluable once; and its side roads
// (refused, cancelled, hidden, the daily limit).
#include "StandInTestCase.h"
#include "WireClient.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace wire;

// The signed-in customer's phone.
static const QString kTel = QStringLiteral("13800000000");
// Coordinates are sent as text, exactly as written; the driver position check expects to land
// within 0.05 of this latitude.
static const QString kLat = QStringLiteral("30.274099");
static const QString kLon = QStringLiteral("120.155098");

class tst_OrderLife : public StandInTestCase
{
    Q_OBJECT
    QString token, clientID;

    // Goes through QVariant so that both the number 1 and the text "1" give 1, since ints arrive
    // in either form; non-numeric text gives 0.
    static int intOf(const QJsonValue &v) { return v.toVariant().toInt(); }

    Got call(const QString &op, const Pairs &p) { return ask(server->port(), op, p); }
    // Nearby drivers around kLat/kLon, asking for six with stat 2.
    QJsonArray nearby()
    {
        return call("driverLocation.do", {{"ver", kVer},
                                          {"clientTel", kTel},
                                          {"lat", kLat},
                                          {"lon", kLon},
                                          {"qty", "6"},
                                          {"stat", "2"},
                                          {"protocol", token},
                                          {"agentID", kAgent}})
            .json()
            .array();
    }
    // The first nearby driver whose status is 1, or an empty text when none is.
    QString freeDriver()
    {
        for (const QJsonValue &d : nearby())
            if (intOf(d.toObject().value("driverStatus")) == 1)
                return d.toObject().value("driverBh").toString();
        return QString();
    }
    // One-key booking of a named driver; clientTel comes before clientID, the order the server
    // requires for this form.
    QJsonObject oneKey(const QString &bh)
    {
        return call("submitOrder.do", {{"ver", kVer},
                                       {"clientTel", kTel},
                                       {"clientID", clientID},
                                       {"startAddress", "文三路100号"},
                                       {"lat", kLat},
                                       {"lon", kLon},
                                       {"accuracy", "1"},
                                       {"driverBh", bh},
                                       {"protocol", token},
                                       {"agentID", kAgent}})
            .json()
            .object();
    }
    // Order-form booking for several drivers; returns its result: 1 when booked, 2 when over the
    // daily limit, 0 when refused.
    int orderForm(int drivers)
    {
        return intOf(call("submitOrder.do", {{"ver", kVer},
                                             {"clientID", clientID},
                                             {"clientTel", kTel},
                                             {"startAddress", "武林广场"},
                                             {"endAddress", ""},
                                             {"yuYueTime", "60"},
                                             {"driverCount", QString::number(drivers)},
                                             {"contactName", ""},
                                             {"contactTel", kTel},
                                             {"lat", kLat},
                                             {"lon", kLon},
                                             {"accuracy", "0"},
                                             {"protocol", token},
                                             {"agentID", kAgent}})
                         .json()
                         .object()
                         .value("result"));
    }
    // orderIDsStatus is a comma list in the order of the ids asked. Anything but a text returns a
    // marker, so a comparison fails with a readable value instead of an empty one.
    QString poll(const QString &ids)
    {
        const QJsonValue v = call("getOrdersStatus.do", {{"ver", kVer}, {"orderIDs", ids}, {"protocol", token}})
                                 .json()
                                 .object()
                                 .value("orderIDsStatus");
        return v.isString() ? v.toString() : QStringLiteral("<not a text>");
    }
    // Cancels a comma list of ids; the answer has a result and one status per id.
    QJsonObject cancel(const QString &ids)
    {
        return call("cancelOrders.do",
                    {{"ver", kVer}, {"orderIDs", ids}, {"clientTel", kTel}, {"agentID", kAgent}, {"protocol", token}})
            .json()
            .object();
    }
    QJsonArray current()
    {
        return call("reservedOrderList.do",
                    {{"ver", kVer}, {"clientTel", kTel}, {"protocol", token}, {"agentID", kAgent}})
            .json()
            .array();
    }
    int count()
    {
        return intOf(call("reservedOrderCount.do",
                          {{"ver", kVer}, {"clientTel", kTel}, {"protocol", token}, {"agentID", kAgent}})
                         .json()
                         .object()
                         .value("count"));
    }
    // Ten rows per page: 26 orders give pages of 10, 10 and 6.
    QJsonArray past(int page)
    {
        return call("orderList.do", {{"ver", kVer},
                                     {"clientTel", kTel},
                                     {"protocol", token},
                                     {"agentID", kAgent},
                                     {"page", QString::number(page)}})
            .json()
            .array();
    }
    // Returns result: 1 for the first evaluation of an order and 0 for any later one.
    int evaluate(const QString &id, const QString &content)
    {
        return intOf(call("submitEvaluate.do", {{"ver", kVer},
                                                {"orderID", id},
                                                {"content", content},
                                                {"score", "8"},
                                                {"clientTel", kTel},
                                                {"protocol", token},
                                                {"agentID", kAgent}})
                         .json()
                         .object()
                         .value("result"));
    }
    QJsonObject info(const QString &id)
    {
        return call("orderInfo.do", {{"ver", kVer}, {"orderID", id}, {"clientTel", kTel}, {"protocol", token}})
            .json()
            .object();
    }

private slots:
    // A fresh server per test; signIn supplies the token and clientID that every helper sends.
    void init()
    {
        QVERIFY(restartServer());
        const auto s = server->state().signIn(kTel);
        token = s.token;
        clientID = s.clientID;
    }

    // Each advanceOrder moves the order one phase. The current list's driverStatus runs "1"
    // dispatching, "2" taken, "3" arrived, "4" in service; poll reports "0" while dispatching and
    // "1" once taken.
    void oneKeyBookingRunsThrough()
    {
        const QString bh = freeDriver();
        QVERIFY(!bh.isEmpty());
        const QJsonObject booked = oneKey(bh);
        QCOMPARE(intOf(booked.value("result")), 1);
        const QJsonArray ids = booked.value("orderID").toArray();
        QCOMPARE(ids.size(), 1);
        QVERIFY(ids.first().isString());
        const QString id = ids.first().toString();

        // Dispatching.
        QCOMPARE(poll(id), QString("0"));
        QCOMPARE(count(), 1);
        // Before any driver takes the order, the row already names it by the booked id.
        QCOMPARE(current().first().toObject().value("driverStatus"), QJsonValue("1"));
        QCOMPARE(current().first().toObject().value("orderID"), QJsonValue(id));

        // Taken: the driver's keys are filled in and the driver is busy.
        QVERIFY(server->state().advanceOrder(id));
        QCOMPARE(poll(id), QString("1"));
        QJsonObject row = current().first().toObject();
        QCOMPARE(row.value("driverStatus"), QJsonValue("2"));
        QCOMPARE(row.value("driverBh"), QJsonValue(bh));
        for (const char *key : {"driverName", "driverTel", "driverPhotoUrl", "startAddress"})
            QVERIFY2(row.value(key).isString() && !row.value(key).toString().isEmpty(), key);
        // No verification code exists until the driver arrives.
        QVERIFY(!row.contains("code"));
        const QJsonObject where =
            call("driverPosition.do",
                 {{"ver", kVer}, {"clientTel", kTel}, {"protocol", token}, {"agentID", kAgent}, {"driverBh", bh}})
                .json()
                .object();
        QVERIFY(qAbs(where.value("lat").toVariant().toDouble() - 30.27) < 0.05);
        for (const QJsonValue &d : nearby())
            if (d.toObject().value("driverBh").toString() == bh)
                QCOMPARE(intOf(d.toObject().value("driverStatus")), 2);

        // Arrived, with a verification code; then in service.
        QVERIFY(server->state().advanceOrder(id));
        row = current().first().toObject();
        QCOMPARE(row.value("driverStatus"), QJsonValue("3"));
        QVERIFY(QRegularExpression("^[0-9]{4}$").match(row.value("code").toString()).hasMatch());
        QVERIFY(server->state().advanceOrder(id));
        QCOMPARE(current().first().toObject().value("driverStatus"), QJsonValue("4"));
        // Once in service, cancelling fails: the status "1" means not cancelled.
        QCOMPARE(cancel(id).value("orderIDsStatus"), QJsonValue("1")); // too late to cancel

        // Finished: out of the current list, first in the history, charged.
        QVERIFY(server->state().advanceOrder(id));
        // A fifth advance finds no phase left and returns false.
        QVERIFY(!server->state().advanceOrder(id));
        QCOMPARE(current().size(), 0);
        QCOMPARE(count(), 0);
        const QJsonObject done = past(1).first().toObject();
        QCOMPARE(done.value("orderID"), QJsonValue(id));
        // In the history, "2" marks a finished order, which is not the same meaning as in the
        // current list.
        QCOMPARE(done.value("driverStatus"), QJsonValue("2"));
        QVERIFY(!done.value("daijiaTime").toString().isEmpty());
        QCOMPARE(past(2).size(), 0);
        QJsonObject detail = info(id);
        QVERIFY(detail.size() > 8);
        for (const char *key : {"orderID", "startAddress", "endAddress", "daijiaTime", "endTime", "driverName",
                                "agentName", "totalPrice"}) {
            QVERIFY2(detail.value(key).isString(), key);
            QVERIFY2(!detail.value(key).toString().isEmpty(), key);
        }
        const QJsonObject charge =
            call("accountInfoDetail.do",
                 {{"ver", kVer}, {"clientTel", kTel}, {"protocol", token}, {"agentID", kAgent}, {"page", "1"}})
                .json()
                .array()
                .first()
                .toObject();
        QCOMPARE(charge.value("type"), QJsonValue("消费"));
        // The charge is the price negated as text: a totalPrice of "58.00" shows as "-58.00".
        QCOMPARE(charge.value("amount").toString(), "-" + detail.value("totalPrice").toString());

        // Evaluable once; the driver's list shows it; the history keeps "2".
        QCOMPARE(evaluate(id, "很好"), 1);
        QCOMPARE(evaluate(id, "再评一次"), 0);
        detail = info(id);
        QCOMPARE(detail.value("evaluation"), QJsonValue("很好"));
        QVERIFY(detail.value("evaluationtime").toString().size() >= 8);
        // Evaluating leaves the history status at "2".
        QCOMPARE(past(1).first().toObject().value("driverStatus"), QJsonValue("2"));
        const QJsonObject comment =
            call("driverEvaluateList.do",
                 {{"ver", kVer}, {"driverBh", bh}, {"page", "1"}, {"protocol", token}, {"agentID", kAgent}})
                .json()
                .array()
                .first()
                .toObject();
        QCOMPARE(comment.value("commentContent"), QJsonValue("很好"));
        QCOMPARE(comment.value("clientTel"), QJsonValue(kTel));

        // Hidden: gone from the history, its detail stays.
        QCOMPARE(
            intOf(call("hiddenOrder.do",
                       {{"ver", kVer}, {"orderID", id}, {"protocol", token}, {"agentID", kAgent}, {"clientTel", kTel}})
                      .json()
                      .object()
                      .value("result")),
            1);
        // Hiding removes the order from the history only; orderInfo still finds it.
        QCOMPARE(past(1).size(), 0);
        QCOMPARE(info(id).value("orderID"), QJsonValue(id));
    }

    // With timings {5000, 10000, 10000, 10000}, phases end at 5000, 15000, 25000 and 35000 ms, so
    // 4000 is still dispatching, 16000 arrived and 40000 finished.
    void timersMoveTheOrder_data()
    {
        QTest::addColumn<qint64>("afterMs");
        QTest::addColumn<QString>("status"); // "" = no longer current
        QTest::newRow("still dispatching") << qint64(4000) << "1";
        QTest::newRow("taken") << qint64(6000) << "2";
        QTest::newRow("arrived") << qint64(16000) << "3";
        QTest::newRow("in service") << qint64(26000) << "4";
        QTest::newRow("finished") << qint64(40000) << "";
    }
    void timersMoveTheOrder()
    {
        QFETCH(qint64, afterMs);
        QFETCH(QString, status);
        server->state().setLifeTimings({5000, 10000, 10000, 10000});
        // freeDriver is asked before the clock moves, so the order starts out dispatching.
        const QString id = oneKey(freeDriver()).value("orderID").toArray().first().toString();
        server->state().advanceTime(afterMs);
        const QJsonArray rows = current();
        if (status.isEmpty()) {
            QCOMPARE(rows.size(), 0);
            QCOMPARE(past(1).first().toObject().value("orderID"), QJsonValue(id));
        } else {
            QCOMPARE(rows.first().toObject().value("driverStatus"), QJsonValue(status));
        }
    }

    // A busy driver refuses on the first advance; the order stays countable until cancelled, and
    // poll reports the refusal as "2".
    void busyDriverRefusesThenTheCustomerCancels()
    {
        const QString bh = freeDriver();
        QVERIFY(server->state().setDriverBusy(bh, true));
        const QString id = oneKey(bh).value("orderID").toArray().first().toString();
        QVERIFY(server->state().advanceOrder(id));
        QCOMPARE(server->state().orderPhase(id), OrderPhase::Refused);
        QCOMPARE(poll(id), QString("2"));
        QCOMPARE(count(), 1); // cancellable until the customer closes the sheet
        const QJsonObject c = cancel(id);
        QCOMPARE(intOf(c.value("result")), 2);
        QCOMPARE(c.value("orderIDsStatus"), QJsonValue("2"));
        QCOMPARE(count(), 0);
    }

    // Per id, status "2" means cancelled, "1" means too late (taken already) and "0" means unknown
    // id; the result is 2 in every row.
    void cancellation_data()
    {
        QTest::addColumn<int>("steps");     // advances before the cancel
        QTest::addColumn<QString>("extra"); // more ids sent along
        QTest::addColumn<QString>("statuses");
        QTest::addColumn<int>("left"); // current orders afterwards
        QTest::newRow("dispatching") << 0 << ""
                                     << "2" << 0;
        QTest::newRow("taken") << 1 << ""
                               << "1" << 1;
        QTest::newRow("with an unknown id") << 0 << ",99999"
                                            << "2,0" << 0;
    }
    void cancellation()
    {
        QFETCH(int, steps);
        QFETCH(QString, extra);
        QFETCH(QString, statuses);
        QFETCH(int, left);
        const QString id = oneKey(freeDriver()).value("orderID").toArray().first().toString();
        for (int i = 0; i < steps; ++i)
            QVERIFY(server->state().advanceOrder(id));
        const QJsonObject c = cancel(id + extra);
        QCOMPARE(intOf(c.value("result")), 2);
        QCOMPARE(c.value("orderIDsStatus"), QJsonValue(statuses));
        QCOMPARE(count(), left);
        // Polling afterwards: a taken order shows "1", while a cancelled one shows "2".
        QCOMPARE(poll(id + extra).section(',', 0, 0), steps ? QString("1") : QString("2"));
    }

    // With a limit of 4: three orders by form, then a form for two that would make five gets 2.
    // One one-key order fits as the fourth; the next gets 2. A form for zero drivers gets 0.
    void orderFormAndTheDailyLimit()
    {
        server->state().setDailyOrderLimit(4);
        QCOMPARE(orderForm(3), 1);
        QCOMPARE(count(), 3);
        for (const QJsonValue &row : current())
            QCOMPARE(row.toObject().value("startAddress"), QJsonValue("武林广场"));
        QCOMPARE(orderForm(2), 2); // would make five today
        QCOMPARE(intOf(oneKey(freeDriver()).value("result")), 1);
        QCOMPARE(intOf(oneKey(freeDriver()).value("result")), 2);
        QCOMPARE(orderForm(0), 0);
        // An order-form order takes the nearest free driver.
        const QString id = server->state().orderIDs(kTel).first();
        QVERIFY(server->state().advanceOrder(id));
        QVERIFY(!server->state().orderDriver(id).isEmpty());
    }

    void oneKeyForAnUnknownDriverFails()
    {
        QCOMPARE(intOf(oneKey("NOSUCH").value("result")), 0);
        QCOMPARE(count(), 0);
    }

    // Once the first order is taken, it stays ahead of the second, which is still dispatching.
    void acceptedRowsComeFirst()
    {
        const QString first = oneKey(freeDriver()).value("orderID").toArray().first().toString();
        const QString second = oneKey(freeDriver()).value("orderID").toArray().first().toString();
        QVERIFY(server->state().advanceOrder(first));
        const QJsonArray rows = current();
        QCOMPARE(rows.at(0).toObject().value("orderID"), QJsonValue(first));
        QCOMPARE(rows.at(1).toObject().value("orderID"), QJsonValue(second));
    }

    // Two rounds of nearby, so that daijiaCount is seen both as a number and as a text; driverBh
    // and distance must be texts every time.
    void intsComeAsNumbersAndAsTexts()
    {
        bool sawNumber = false, sawText = false;
        for (int i = 0; i < 2; ++i) {
            for (const QJsonValue &d : nearby()) {
                const QJsonValue v = d.toObject().value("daijiaCount");
                sawNumber |= v.isDouble();
                sawText |= v.isString();
                QVERIFY(d.toObject().value("driverBh").isString()); // texts always texts
                QVERIFY(d.toObject().value("distance").isString());
            }
        }
        QVERIFY(sawNumber);
        QVERIFY(sawText);
    }

    // A long history comes before what the customer rode already, in pages, with drivers
    // of the roster coming back.
    void aLongHistoryThroughControl()
    {
        // Four advances finish the ridden order, so it joins the history.
        const QString ridden = oneKey(freeDriver()).value("orderID").toArray().first().toString();
        for (int step = 0; step < 4; ++step)
            QVERIFY(server->state().advanceOrder(ridden));
        // The control route adds 25 past orders, older than the ridden one.
        const Got added = get(server->port(), "/__control/history?tel=" + kTel.toLatin1() + "&count=25");
        QCOMPARE(added.json().object().value("added"), QJsonValue(25));

        QStringList ids, photos;
        for (int page = 1; page <= 3; ++page) {
            const QJsonArray rows = past(page);
            QCOMPARE(rows.size(), page < 3 ? 10 : 6);
            for (const QJsonValue &v : rows) {
                const QJsonObject row = v.toObject();
                QCOMPARE(row.value("driverStatus"), QJsonValue("2"));
                QVERIFY(!row.value("driverName").toString().isEmpty());
                ids << row.value("orderID").toString();
                photos << row.value("driverPhotoUrl").toString();
            }
        }
        // Newest first: the ridden order leads page 1.
        QCOMPARE(ids.first(), ridden);
        QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), 26);
        const qsizetype drivers = QSet<QString>(photos.begin(), photos.end()).size();
        // Drivers repeat across the 26 rows, yet more than two of them appear.
        QVERIFY2(drivers > 2 && drivers < 26, qPrintable(QString::number(drivers)));
        QVERIFY(!info(ids.last()).value("endAddress").toString().isEmpty());
        QCOMPARE(count(), 0);
        // orderIDs lists oldest first, so the ridden order, the newest, is last.
        QCOMPARE(server->state().orderIDs(kTel).last(), ridden); // oldest first

        // Refused: a count of 0, a count that is not a number, 10001, and a request with no tel.
        for (const char *bad :
             {"?tel=13800000000&count=0", "?tel=13800000000&count=many", "?tel=13800000000&count=10001", "?count=5"})
            QCOMPARE(get(server->port(), QByteArray("/__control/history") + bad).status, 400);
        // The refused requests added nothing: page 3 still has 6 rows.
        QCOMPARE(past(3).size(), 6);
    }

    // A second server with default settings lists the same drivers by number and name; seed 99
    // gives a different list.
    void driversAreTheSameForTheSameSeed()
    {
        StandInServer other;
        QVERIFY(other.start());
        auto names = [](quint16 port) {
            QStringList out;
            const QJsonArray list = ask(port, "driverLocation.do",
                                        {{"ver", kVer},
                                         {"clientTel", "(null)"},
                                         {"lat", kLat},
                                         {"lon", kLon},
                                         {"qty", "6"},
                                         {"stat", "1"},
                                         {"protocol", "(null)"},
                                         {"agentID", kAgent}})
                                        .json()
                                        .array();
            for (const QJsonValue &d : list)
                out << d.toObject().value("driverBh").toString() + d.toObject().value("driverName").toString();
            return out;
        };
        QCOMPARE(names(server->port()), names(other.port()));
        OrderServerSettings s;
        s.seed = 99;
        StandInServer reseeded(s);
        QVERIFY(reseeded.start());
        QVERIFY(names(server->port()) != names(reseeded.port()));
    }
};

// Builds main() around a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(tst_OrderLife)
#include "tst_OrderLife.moc"
