// The stand-in accepts every request form exactly as the client writes it, and
// answers anything else as a real server would: an error, logged.
#include "StandInTestCase.h"
#include "WireClient.h"

#include <QTest>

// Each row sends one raw request target, byte for byte, and then checks how the server answered
// and what it logged.
class tst_KeyOrder : public StandInTestCase
{
    Q_OBJECT

private slots:
    // Targets are built from pieces: C and P are the two service paths, T the phone pair and A the
    // agent pair. Where A and T sit differs per operation, as the client writes them.
    void acceptsEveryForm_data()
    {
        QTest::addColumn<QByteArray>("target");
        // Upper case is required: the lower-case row below is refused.
        const QByteArray A = "agentID=0000000000000000000000000000000A";
        const QByteArray C = "/velmarn/clientMobileService/";
        const QByteArray P = "/velmarn/aliPayService/";
        const QByteArray T = "clientTel=13800000000";
        QTest::newRow("captcha") << C + "captcha.do?" + T + "&" + A;
        QTest::newRow("login") << C + "login.do?" + T + "&captcha=1234&" + A;
        // Any ver with six decimals passes, 0.000000 included; "3.15" is refused further down.
        QTest::newRow("accountQRCode") << C + "accountQRCode.do?ver=0.000000&" + T + "&protocol=abc&" + A;
        // For clientInfo, agentID comes before protocol, the reverse of most operations.
        QTest::newRow("clientInfo") << C + "clientInfo.do?ver=3.150000&" + T + "&" + A + "&protocol=abc";
        // Names arrive as escaped UTF-8, with %20 for the space.
        QTest::newRow("saveNameInfo") << C + "saveNameInfo.do?ver=3.150000&" + T
                                             + "&name=%E5%BC%A0%20%E4%B8%89&protocol=abc&" + A;
        QTest::newRow("saveSexInfo") << C + "saveSexInfo.do?ver=3.150000&" + T + "&sex=%E7%94%B7&protocol=abc&" + A;
        QTest::newRow("savePasswordInfo")
            << C + "savePasswordInfo.do?ver=3.150000&" + T + "&password=123456&protocol=abc&" + A;
        // The one-key form puts clientTel before clientID; the swapped order is refused below.
        // %28null%29 is the escaped text "(null)".
        QTest::newRow("submitOrder one-key") << C + "submitOrder.do?ver=3.150000&" + T
                                                    + "&clientID=C1001&startAddress=%28null%29&lat=0.000000&lon=0."
                                                      "000000&accuracy=1&driverBh=D100&protocol=abc&"
                                                    + A;
        // The order form puts clientID first. An empty endAddress, a contactTel containing a
        // letter and a negative lon are all accepted.
        QTest::newRow("submitOrder order form")
            << C + "submitOrder.do?ver=3.150000&clientID=C1001&" + T
                   + "&startAddress=x&endAddress=&yuYueTime=60&driverCount=2&contactName=&contactTel=1380000000a&lat="
                     "30.274099&lon=-120.155098&accuracy=0&protocol=abc&"
                   + A;
        // getOrdersStatus carries only ver, a comma-escaped list of ids and protocol.
        QTest::newRow("getOrdersStatus") << C + "getOrdersStatus.do?ver=3.150000&orderIDs=20001%2C20002&protocol=abc";
        QTest::newRow("cancelOrders") << C + "cancelOrders.do?ver=3.150000&orderIDs=20001&" + T + "&" + A
                                             + "&protocol=abc";
        QTest::newRow("hiddenOrder") << C + "hiddenOrder.do?ver=3.150000&orderID=20001&protocol=abc&" + A + "&" + T;
        QTest::newRow("reservedOrderList") << C + "reservedOrderList.do?ver=3.150000&" + T + "&protocol=abc&" + A;
        QTest::newRow("reservedOrderCount") << C + "reservedOrderCount.do?ver=3.150000&" + T + "&protocol=abc&" + A;
        QTest::newRow("driverPosition") << C + "driverPosition.do?ver=3.150000&" + T + "&protocol=abc&" + A
                                               + "&driverBh=D100";
        // orderList is accepted in two orders: page last, or page before protocol.
        QTest::newRow("orderList by text") << C + "orderList.do?ver=3.150000&" + T + "&protocol=abc&" + A + "&page=1";
        QTest::newRow("orderList by int") << C + "orderList.do?ver=3.150000&" + T + "&page=1&protocol=abc&" + A;
        QTest::newRow("accountInfoDetail")
            << C + "accountInfoDetail.do?ver=3.150000&" + T + "&protocol=abc&" + A + "&page=2";
        QTest::newRow("submitEvaluate")
            << C + "submitEvaluate.do?ver=3.150000&orderID=20001&content=%E9%9D%9E%E5%B8%B8%E6%BB%A1%E6%84%8F&score=10&"
                   + T + "&protocol=abc&" + A;
        QTest::newRow("orderInfo") << C + "orderInfo.do?ver=3.150000&orderID=20001&" + T + "&protocol=abc";
        // Signed out, driverLocation carries "(null)" for both tel and protocol.
        QTest::newRow("driverLocation nearby signed out")
            << C
                   + "driverLocation.do?ver=3.150000&clientTel=%28null%29&lat=30.274099&lon=120.155098&qty=6&stat=1&"
                     "protocol=%28null%29&"
                   + A;
        // Asking for one driver uses a different key set from the nearby query.
        QTest::newRow("driverLocation one driver")
            << C + "driverLocation.do?ver=3.150000&driverBh=D100&protocol=abc&" + A;
        QTest::newRow("driverEvaluateList")
            << C + "driverEvaluateList.do?ver=3.150000&driverBh=D100&page=1&protocol=%28null%29&" + A;
        QTest::newRow("getInvitationCode") << C + "getInvitationCode.do?ver=3.150000&" + T + "&protocol=abc&" + A;
        QTest::newRow("checkInvitationCode")
            << C + "checkInvitationCode.do?ver=3.150000&" + T + "&invitationCode=K7Q2&protocol=abc&" + A;
        QTest::newRow("AdviceBack") << C + "AdviceBack.do?ver=3.150000&clientName=%28null%29&" + T
                                           + "&adviceContent=a%2Bb&protocol=abc&" + A;
        QTest::newRow("AdviceBackList") << C + "AdviceBackList.do?ver=3.150000&" + T + "&protocol=abc&" + A;
        QTest::newRow("getIdentifying") << C + "getIdentifying.do?ver=3.150000&" + T + "&protocol=abc&" + A;
        QTest::newRow("accountInfo") << C + "accountInfo.do?ver=3.150000&" + T + "&protocol=abc&" + A;
        QTest::newRow("systemClientConfig") << C + "systemClientConfig.do?ver=3.150000&mobile=13800000000&type=3&" + A;
        // Payment operations live under the second service path, P.
        QTest::newRow("aliPaycheck") << P + "aliPaycheck.do?ver=3.150000&" + T
                                            + "&accountNum=x&amount=100&type=1&protocol=abc";
        QTest::newRow("aliPayNotice") << P
                                             + "aliPayNotice.do?ver=3.150000&notify_id=n&sign=s&out_trade_no=o&trade_"
                                               "status=1&total_fee=100&protocol=abc";
    }
    // Every form must get a 200 with parseable JSON, and exactly one log entry with no rejection.
    void acceptsEveryForm()
    {
        QFETCH(QByteArray, target);
        const wire::Got got = wire::get(server->port(), target);
        QCOMPARE(got.status, 200);
        // On failure, the body is printed to show why it did not parse.
        QVERIFY2(!got.json().isNull(), got.body.constData());
        const auto log = server->requests();
        QCOMPARE(log.size(), 1);
        QVERIFY2(log.first().rejection.isEmpty(), qPrintable(log.first().rejection));
        // The log keeps the raw query unchanged: for ".../captcha.do?clientTel=…&agentID=…" it
        // holds the text after '?' exactly as sent.
        QCOMPARE(log.first().rawQuery, target.mid(target.indexOf('?') + 1));
    }

    // Known operations with a bad query get 400 under their own name; unknown operations and paths
    // get 404, logged as "unknown".
    void refusesWhatTheClientNeverSends_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("operation");
        const QByteArray C = "/velmarn/clientMobileService/";
        // The same keys as the accepted login, in another order, are refused.
        QTest::newRow("two keys swapped")
            << C + "login.do?captcha=1234&clientTel=13800000000&agentID=0000000000000000000000000000000A" << 400
            << "login.do";
        QTest::newRow("one-key with clientID before clientTel")
            << C
                   + "submitOrder.do?ver=3.150000&clientID=C1&clientTel=13800000000&startAddress=x&lat=0.000000&lon=0."
                     "000000&accuracy=1&driverBh=D1&protocol=p&agentID=0000000000000000000000000000000A"
            << 400 << "submitOrder.do";
        // agentID is missing.
        QTest::newRow("key missing") << C + "captcha.do?clientTel=13800000000" << 400 << "captcha.do";
        // An extra key x is refused even though every expected key is present.
        QTest::newRow("key added")
            << C + "captcha.do?clientTel=13800000000&agentID=0000000000000000000000000000000A&x=1" << 400
            << "captcha.do";
        QTest::newRow("no query at all") << C + "reservedOrderList.do" << 400 << "reservedOrderList.do";
        QTest::newRow("ver not six decimals")
            << C + "reservedOrderList.do?ver=3.15&clientTel=1&protocol=p&agentID=0000000000000000000000000000000A"
            << 400 << "reservedOrderList.do";
        // page must parse as an integer.
        QTest::newRow("int that is not one")
            << C + "orderList.do?ver=3.150000&clientTel=1&protocol=p&agentID=0000000000000000000000000000000A&page=x"
            << 400 << "orderList.do";
        QTest::newRow("agent id lower case")
            << C + "captcha.do?clientTel=13800000000&agentID=0000000000000000000000000000000a" << 400 << "captcha.do";
        // %G0 is not a valid percent escape.
        QTest::newRow("malformed escape")
            << C + "captcha.do?clientTel=%G0&agentID=0000000000000000000000000000000A" << 400 << "captcha.do";
        QTest::newRow("unknown operation") << C + "deleteEverything.do?clientTel=1" << 404 << "unknown";
        // login.do exists only under the client service, so under the payment path it is unknown.
        QTest::newRow("operation under the wrong service")
            << QByteArray("/velmarn/aliPayService/login.do?clientTel=1") << 404 << "unknown";
        QTest::newRow("unknown path") << QByteArray("/admin") << 404 << "unknown";
    }
    // Each refusal must be an error with no JSON in it, logged once with a reason.
    void refusesWhatTheClientNeverSends()
    {
        QFETCH(QByteArray, target);
        QFETCH(int, status);
        QFETCH(QString, operation);
        const wire::Got got = wire::get(server->port(), target);
        QCOMPARE(got.status, status);
        // An error the client cannot mistake for an answer: no JSON in it.
        QVERIFY(got.json().isNull());
        const auto log = server->requests();
        QCOMPARE(log.size(), 1);
        QCOMPARE(log.first().operation, operation);
        QVERIFY(!log.first().rejection.isEmpty());
        // The human-readable log marks the refusal on its last line.
        QVERIFY(server->logLines().last().contains("REJECTED"));
    }

    // A refused request must leave state as it was: the code stays unused and no token is issued.
    void aRefusedRequestChangesNothing()
    {
        // A login with its keys swapped must not consume the code.
        wire::get(
            server->port(),
            "/velmarn/clientMobileService/captcha.do?clientTel=13800000000&agentID=0000000000000000000000000000000A");
        // The captcha request above must have made a code; without one, the check below would
        // prove nothing.
        const QString code = server->state().smsCode("13800000000");
        QVERIFY(!code.isEmpty());
        wire::get(server->port(), "/velmarn/clientMobileService/login.do?captcha=" + code.toLatin1()
                                      + "&clientTel=13800000000&agentID=0000000000000000000000000000000A");
        // The code is unchanged, so the swapped login did not consume it.
        QCOMPARE(server->state().smsCode("13800000000"), code);
        // No token means no sign-in happened.
        QVERIFY(server->state().token("13800000000").isEmpty());
    }
};

// Builds main() around a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(tst_KeyOrder)
#include "tst_KeyOrder.moc"
