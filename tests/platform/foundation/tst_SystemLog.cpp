#include "platform/foundation/SystemLog.h"

#include <QtTest>

namespace {

Q_LOGGING_CATEGORY(lcFirstLayer, "verolt.first")
Q_LOGGING_CATEGORY(lcSecondLayer, "verolt.second")

// What reaches Qt's message handler: the category's name and the text.
struct HandledLines
{
    static inline QStringList lines;
    static void handler(QtMsgType, const QMessageLogContext &context, const QString &message)
    {
        lines << QString::fromLatin1(context.category) + QLatin1Char(' ') + message;
    }
    QtMessageHandler previous = qInstallMessageHandler(handler);
    HandledLines() { lines.clear(); }
    ~HandledLines()
    {
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
    }
};

} // namespace

class TestSystemLog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // What the app registers at start: the keys of the build.
        SystemLog::addSecret(QStringLiteral("MAPKEY0000SECRET"));
        SystemLog::addSecret(QStringLiteral("GEO/KEY+SECRET"));
    }

    void masks_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("masked");
        QTest::newRow("token in query")
            << "ahtml:http://127.0.0.1:8765/velmarn/x.do?ver=3.150000&clientTel=13800000000&protocol=abc123&agentID=A"
            << "ahtml:http://127.0.0.1:8765/velmarn/x.do?ver=3.150000&clientTel=*******0000&protocol=***&agentID=A";
        QTest::newRow("token last in query") << "u?a=1&protocol=tok%2B1"
                                             << "u?a=1&protocol=***";
        QTest::newRow("sms code in query") << "login.do?clientTel=1&captcha=4321&agentID=A"
                                           << "login.do?clientTel=1&captcha=***&agentID=A";
        QTest::newRow("payment password in query") << "x.do?password=123456&protocol=t"
                                                   << "x.do?password=***&protocol=***";
        QTest::newRow("service key in query") << "geocoder?output=json&location=1,2&key=abc"
                                              << "geocoder?output=json&location=1,2&key=***";
        QTest::newRow("token in json") << "登录 = {\"clientID\":\"7\",\"protocol\":\"abc\",\"result\":1}"
                                       << "登录 = {\"clientID\":\"7\",\"protocol\":\"***\",\"result\":1}";
        QTest::newRow("json with blanks") << "{ \"captcha\" : \"9876\" }"
                                          << "{ \"captcha\" : \"***\" }";
        QTest::newRow("json number value") << "{\"captcha\":9876,\"a\":1}"
                                           << "{\"captcha\":\"***\",\"a\":1}";
        QTest::newRow("json escaped quote") << "{\"protocol\":\"a\\\"b\",\"x\":\"y\"}"
                                            << "{\"protocol\":\"***\",\"x\":\"y\"}";
        QTest::newRow("payment code in json") << "{\"dimensionalCode\":\"PAY-CODE-1\",\"result\":\"1\"}"
                                              << "{\"dimensionalCode\":\"***\",\"result\":\"1\"}";
        QTest::newRow("description form") << "{\n    protocol = abc;\n    result = 1;\n}"
                                          << "{\n    protocol = ***;\n    result = 1;\n}";
        QTest::newRow("upper-case name") << "Protocol=abc"
                                         << "Protocol=***";
        QTest::newRow("registered key anywhere") << "started with MAPKEY0000SECRET."
                                                 << "started with ***.";
        QTest::newRow("registered key escaped") << "k=GEO%2FKEY%2BSECRET&x"
                                                << "k=***&x";
        QTest::newRow("payment notice")
            << "ahtml:http://h/velmarn/aliPayService/aliPayNotice.do?ver=3.150000&notify_id=n1&sign=s%2Fg%3D%3D"
               "&out_trade_no=o_1&trade_status=1&total_fee=5800&protocol=t"
            << "ahtml:http://h/velmarn/aliPayService/aliPayNotice.do?ver=3.150000&notify_id=***&sign=***"
               "&out_trade_no=o_1&trade_status=1&total_fee=5800&protocol=***";
        QTest::newRow("payment check") << "aliPaycheck.do?ver=3.150000&clientTel=1&accountNum=62~1&amount=100"
                                       << "aliPaycheck.do?ver=3.150000&clientTel=1&accountNum=***&amount=100";
        QTest::newRow("sign only as a whole name") << "design=1&signal=2"
                                                   << "design=1&signal=2";
        QTest::newRow("names inside longer names stay") << "driverKey=5&protocolVersion=2"
                                                        << "driverKey=5&protocolVersion=2";
        // Phone numbers keep their last four digits, wherever they stand.
        QTest::newRow("phone in query") << "a.do?clientTel=13812345678&contactTel=0571-8888-1234&x=1"
                                        << "a.do?clientTel=*******5678&contactTel=****-****-1234&x=1";
        QTest::newRow("short or masked phone under its name") << "clientTel=1&tel=(null)&mobile=139*****78"
                                                              << "clientTel=1&tel=(null)&mobile=139*****78";
        QTest::newRow("driver's phone in json") << "array = [{\"driverTel\":\"13900000001\",\"driverBh\":\"D100\"}]"
                                                << "array = [{\"driverTel\":\"*******0001\",\"driverBh\":\"D100\"}]";
        QTest::newRow("dialling a driver") << "openURL: tel://13900000001"
                                           << "openURL: tel://*******0001";
        QTest::newRow("mobile number in groups and with +86")
            << "联系 +86 139-0000-0002, 8613900000003, %2B8613900000004"
            << "联系 +86 ***-****-0002, 86*******0003, %2B86*******0004";
        QTest::newRow("the hotline stays") << "openURL: tel://4008001234"
                                           << "openURL: tel://4008001234";
        QTest::newRow("longer digit runs stay") << "orderID=201512011380000000&time=1765732800000&n=12800000000"
                                                << "orderID=201512011380000000&time=1765732800000&n=12800000000";
        QTest::newRow("coordinates and times stay") << "pin D105 at 30.274100,120.155100 since 1765732800"
                                                    << "pin D105 at 30.274100,120.155100 since 1765732800";
        QTest::newRow("phone under its name in short runs") << "{\"driverTel\":\"0571.8888.123\"}"
                                                            << "{\"driverTel\":\"****.***8.123\"}";
        QTest::newRow("nothing secret") << "***OrderViewController viewDidLoad"
                                        << "***OrderViewController viewDidLoad";
    }
    void masks()
    {
        QFETCH(QString, line);
        QFETCH(QString, masked);
        QCOMPARE(SystemLog::mask(line), masked);
    }

    // A line masked before is answered from memory; a secret added since is still masked
    // in it, and a line masked once masks the same the next time.
    void aLineLoggedAgainIsMaskedAgain()
    {
        const QString line = QStringLiteral("pin D7 at LATE-SECRET-9 for 13900000005");
        const QString before = QStringLiteral("pin D7 at LATE-SECRET-9 for *******0005");
        QCOMPARE(SystemLog::mask(line), before);
        QCOMPARE(SystemLog::mask(line), before);
        SystemLog::addSecret(QStringLiteral("LATE-SECRET-9"));
        QCOMPARE(SystemLog::mask(line), QStringLiteral("pin D7 at *** for *******0005"));

        // Far more lines than the memo holds, then the first again.
        for (int i = 0; i < 1000; ++i)
            QCOMPARE(SystemLog::mask(QStringLiteral("row %1 protocol=t%1").arg(i)),
                     QStringLiteral("row %1 protocol=***").arg(i));
        QCOMPARE(SystemLog::mask(line), QStringLiteral("pin D7 at *** for *******0005"));
    }

    void everyLineGoesThroughTheMask()
    {
        QStringList lines;
        SystemLog::setSinkForTesting([&](const QString &l) { lines << l; });
        SystemLog::log(lcFirstLayer(), QStringLiteral("x.do?protocol=SEKRIT&captcha=1234"));
        SystemLog::log(lcSecondLayer(), QStringLiteral("{\"dimensionalCode\":\"QRSEKRIT\"} MAPKEY0000SECRET"));
        SystemLog::setSinkForTesting(nullptr);
        QCOMPARE(lines.size(), 2);
        for (const char *secret : {"SEKRIT", "1234", "QRSEKRIT", "MAPKEY0000SECRET"})
            QVERIFY2(!lines.join('\n').contains(QLatin1String(secret)), secret);
    }

    // A layer's lines carry its category, masked like any other, and the logging rules
    // switch one layer off without touching the next.
    void categoriesAreSwitchedByTheRules()
    {
        HandledLines handled;
        SystemLog::log(lcFirstLayer(), QStringLiteral("first x.do?protocol=SEKRIT"));
        SystemLog::log(lcSecondLayer(), QStringLiteral("second"));
        QCOMPARE(handled.lines, (QStringList{"verolt.first first x.do?protocol=***", "verolt.second second"}));

        handled.lines.clear();
        QLoggingCategory::setFilterRules(QStringLiteral("verolt.first.info=false"));
        QStringList sunk;
        SystemLog::setSinkForTesting([&](const QString &l) { sunk << l; });
        SystemLog::log(lcFirstLayer(), QStringLiteral("first"));
        SystemLog::log(lcSecondLayer(), QStringLiteral("second"));
        SystemLog::setSinkForTesting(nullptr);
        QCOMPARE(handled.lines, QStringList{"verolt.second second"});
        QCOMPARE(sunk, QStringList{"second"});
    }
};

QTEST_GUILESS_MAIN(TestSystemLog)
#include "tst_SystemLog.moc"
