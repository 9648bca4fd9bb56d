/*
 * Tests for SystemLog: its mask hides values under secret names in queries, JSON (nested and
 * unterminated included) and description form, hides registered secrets raw or percent-escaped,
 * and hides mobile numbers down to their last four digits in any grouping, width or escaping.
 * Numbers that are no phone stay readable. Long lines are cut with a byte count, and no cut
 * position may show part of a secret or a number's first digits. Results are memoized without
 * missing secrets added later. log() sends masked lines to a test sink and to Qt's handler, under
 * each category's filter rules. Secrets added with addSecret stay registered for the rest of the
 * run.
 */
#include "platform/foundation/SystemLog.h"

#include <QUrl>
#include <QtTest>

namespace {

// Two categories, so a filter rule can switch one off while the other is checked to still log.
Q_LOGGING_CATEGORY(lcFirstLayer, "verolt.first")
Q_LOGGING_CATEGORY(lcSecondLayer, "verolt.second")

// What reaches Qt's message handler: the category's name and the text.
struct HandledLines
{
    // Static because a QtMessageHandler is a plain function pointer and cannot reach an instance.
    static inline QStringList lines;
    static void handler(QtMsgType, const QMessageLogContext &context, const QString &message)
    {
        lines << QString::fromLatin1(context.category) + QLatin1Char(' ') + message;
    }
    // The default member initializer installs the handler before the constructor body clears old
    // lines. The destructor puts the previous handler back and drops any filter rules a test set,
    // so neither leaks into later tests.
    QtMessageHandler previous = qInstallMessageHandler(handler);
    HandledLines() { lines.clear(); }
    ~HandledLines()
    {
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
    }
};

// The digits a text shows, ASCII or full-width, raw or percent-escaped, in order.
QString digitsOf(const QString &text)
{
    // Decodes percent escapes first, so "%20" adds no digits and a full-width digit written as
    // escapes counts once. Each Unicode digit is then mapped to its ASCII form. For example,
    // "１３%2038" decodes to "１３ 38" and gives "1338".
    QString digits;
    for (QChar c : QUrl::fromPercentEncoding(text.toUtf8())) {
        if (c.isDigit())
            digits += QChar(u'0' + c.digitValue());
    }
    return digits;
}

} // namespace

class TestSystemLog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // What the app registers at start: the keys of the build.
        SystemLog::addSecret(QStringLiteral("MAPKEY0000SECRET"));
        // This secret holds '/' and '+', which percent-escaping turns into %2F and %2B: the form
        // the "registered key escaped" row checks.
        SystemLog::addSecret(QStringLiteral("GEO/KEY+SECRET"));
    }

    void masks_data()
    {
        // Each row pairs a line with its expected mask. A value under a secret's name becomes
        // "***" while the name and separators stay. The name matches only whole and regardless of
        // case, and it matches even right after non-ASCII text. A JSON number value comes back as
        // the quoted "***".
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("masked");
        QTest::newRow("token in query")
            << "ahtml:http://127.0.0.1:8765/velmarn/x.do?ver=3.150000&clientTel=13800000000&protocol=abc123&agentID=A"
            << "ahtml:http://127.0.0.1:8765/velmarn/x.do?ver=3.150000&clientTel=*******0000&protocol=***&agentID=A";
        // The escaped "%2B" is part of the value, and everything up to the line's end is replaced.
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
        // The +86 prefix is kept and the digits after it are masked, whether written with '+',
        // bare or escaped as %2B.
        QTest::newRow("mobile number in groups and with +86")
            << "联系 +86 139-0000-0002, 8613900000003, %2B8613900000004"
            << "联系 +86 ***-****-0002, 86*******0003, %2B86*******0004";
        QTest::newRow("the hotline stays") << "openURL: tel://4008001234"
                                           << "openURL: tel://4008001234";
        // The eleven-digit value after n= stays, so length alone does not decide what is a phone
        // number.
        QTest::newRow("longer digit runs stay") << "orderID=201512011380000000&time=1765732800000&n=12800000000"
                                                << "orderID=201512011380000000&time=1765732800000&n=12800000000";
        QTest::newRow("coordinates and times stay") << "pin D105 at 30.274100,120.155100 since 1765732800"
                                                    << "pin D105 at 30.274100,120.155100 since 1765732800";
        // Under a phone's name even short runs are masked, counting digits across separators:
        // 0571.8888.123 keeps its last four digits 8,1,2,3 and becomes "****.***8.123".
        QTest::newRow("phone under its name in short runs") << "{\"driverTel\":\"0571.8888.123\"}"
                                                            << "{\"driverTel\":\"****.***8.123\"}";
        QTest::newRow("nothing secret") << "***OrderViewController viewDidLoad"
                                        << "***OrderViewController viewDidLoad";
        // JSON carried in a reply's text: {"body":"{\"protocol\":\"abc\",\"n\":1}"}
        QTest::newRow("token in json inside a text") << "{\"body\":\"{\\\"protocol\\\":\\\"abc\\\",\\\"n\\\":1}\"}"
                                                     << "{\"body\":\"{\\\"protocol\\\":\\\"***\\\",\\\"n\\\":1}\"}";
        QTest::newRow("nested value with an escaped quote") << R"(x {\"captcha\":\"12\\\"34\"} y)"
                                                            << R"(x {\"captcha\":\"***\"} y)";
        // A quoted value with no closing quote runs to the line's end, and the output closes the
        // quote after "***".
        QTest::newRow("quoted value left open") << "{\"protocol\":\"abc,x=1"
                                                << "{\"protocol\":\"***\"";
        // In a query the open quote is masked away with the rest, with no closing quote added.
        QTest::newRow("quoted assignment left open") << "a=1&protocol=\"abc&x=1"
                                                     << "a=1&protocol=***";
        QTest::newRow("name after other script") << "登录protocol=abc"
                                                 << "登录protocol=***";
    }

    // A mobile number however the customer wrote it, and however a URL or a reply carries
    // it: in groups, with any of the separators people use, in full-width digits, raw or
    // percent-escaped. Its last four digits stay.
    void masksSplitMobileNumbers_data()
    {
        // Masked digits become one '*' each, even a nine-character escaped full-width digit, while
        // the last four digits keep their written form (full-width or escaped) and separators
        // stay.
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("masked");
        QTest::newRow("blanks") << "意见 138 1234 5678 谢谢"
                                << "意见 *** **** 5678 谢谢";
        QTest::newRow("escaped blanks") << "content=%E5%9B%9E%E7%94%B5138%201234%205678&x=1"
                                        << "content=%E5%9B%9E%E7%94%B5***%20****%205678&x=1";
        QTest::newRow("plus signs") << "138+1234+5678"
                                    << "***+****+5678";
        QTest::newRow("escaped plus signs") << "content=138%2B1234%2b5678"
                                            << "content=***%2B****%2b5678";
        QTest::newRow("dots") << "138.1234.5678"
                              << "***.****.5678";
        QTest::newRow("dashes and blanks mixed") << "138 - 1234-5678"
                                                 << "*** - ****-5678";
        QTest::newRow("every digit apart") << "1 3 8 1 2 3 4 5 6 7 8"
                                           << "* * * * * * * 5 6 7 8";
        // The trailing "2" is its own group after the number and is not taken into it.
        QTest::newRow("with +86 and a group after") << "+86 138 1234 5678 2人"
                                                    << "+86 *** **** 5678 2人";
        QTest::newRow("full-width") << "电话１３８１２３４５６７８"
                                    << "电话*******５６７８";
        QTest::newRow("full-width with wide blanks") << "１３８　１２３４　５６７８"
                                                     << "***　****　５６７８";
        QTest::newRow("full-width escaped")
            << "content=%EF%BC%91%EF%BC%93%EF%BC%98%EF%BC%91%EF%BC%92%EF%BC%93%EF%BC%94%ef%bc%95%EF%BC%96%EF%BC%97"
               "%EF%BC%98&x"
            << "content=*******%ef%bc%95%EF%BC%96%EF%BC%97%EF%BC%98&x";
        QTest::newRow("in a reply's text") << R"({"content":"回电：138 1234 5678。","result":1})"
                                           << R"({"content":"回电：*** **** 5678。","result":1})";
        QTest::newRow("escaped under a phone's name") << "a.do?clientTel=138%201234%205678&x=1"
                                                      << "a.do?clientTel=***%20****%205678&x=1";
        QTest::newRow("two numbers") << "138 1234 5678, 139-0000-0001"
                                     << "*** **** 5678, ***-****-0001";
    }
    // Reuses masks() as the test body; QFETCH reads this test's own data table by column name.
    void masksSplitMobileNumbers() { masks(); }

    // What looks like digits in groups but is no phone number stays readable: the log is
    // there to be read.
    void leavesOtherNumbers_data()
    {
        // A single column: each line must come back from mask unchanged.
        QTest::addColumn<QString>("line");
        QTest::newRow("prices") << "price 138.00 元, total_fee=13800, 58.5";
        QTest::newRow("coordinates") << "30.274100,120.155100 / 30.2741 120.1551 / lng=139.69170612";
        QTest::newRow("coordinates apart") << "139.69170612 35.68950000";
        QTest::newRow("dates and times") << "2025-12-14 13:45:00 / 2025.12.14 13:45 / 2025-12-14 01:45:00:123";
        QTest::newRow("timestamps") << "at 1765732800 or 1765732800000 ms, 1765732800 3 drivers";
        QTest::newRow("order numbers") << "orderID=201512011380000000 o_1 20151201138";
        QTest::newRow("versions and addresses") << "ver=3.150000 http://127.0.0.1:8765/velmarn/x.do";
        QTest::newRow("the hotline, spaced") << "客服电话:400 800 1234";
        QTest::newRow("short numbers apart") << "1 3 5 7 9";
        // Twelve digits in groups are too many for a mobile number.
        QTest::newRow("too many digits in groups") << "138 1234 56789";
        // The digits inside %20 and %2C belong to escapes, not to a number.
        QTest::newRow("escapes that hold digits") << "a%20b%2C13%2012";
    }
    void leavesOtherNumbers()
    {
        QFETCH(QString, line);
        QCOMPARE(SystemLog::mask(line), line);
    }
    void masks()
    {
        QFETCH(QString, line);
        QFETCH(QString, masked);
        QCOMPARE(SystemLog::mask(line), masked);
    }

    // A long line is cut before the mask reads it, and says how much it left out.
    void aLongLineIsCutAndSaysHowMuch()
    {
        // A line of exactly MaxLineLength characters is kept whole. For the longer line, the
        // dropped tail is two CJK characters of three UTF-8 bytes each plus 100 'y', so the marker
        // counts 6 + 100 = 106 bytes rather than 102 characters.
        const QString kept(SystemLog::MaxLineLength, u'x');
        QCOMPARE(SystemLog::mask(kept), kept);
        QCOMPARE(SystemLog::mask(kept + QStringLiteral("回电") + QString(100, u'y')),
                 kept + QStringLiteral("… (+106 bytes)"));
    }

    // A value of megabytes under a secret's name: the line shows none of it and is no
    // longer than any other cut line.
    void aHugeSecretLeavesNothingInTheLine()
    {
        // 8 * 1024 * 1024 = 8,388,608 characters of 'a'. The output must be cut like any other
        // line, begin with the name and "***", and contain no 'a', since neither the text before
        // the value nor the marker has one.
        const QString value(8 * 1024 * 1024, u'a');
        const QString line =
            QStringLiteral(R"(版本更新 dic = {"protocol":")") + value + QStringLiteral(R"(","result":1})");
        const QString out = SystemLog::mask(line);
        // 32 characters leave room for the cut marker and its count.
        QVERIFY(out.size() < SystemLog::MaxLineLength + 32);
        QVERIFY(out.startsWith(QStringLiteral(R"(版本更新 dic = {"protocol":"***")")));
        QVERIFY(!out.contains(u'a'));
        QVERIFY(out.endsWith(QStringLiteral(" bytes)")));
    }

    // Wherever the cut falls in a phone number, none of its digits shows but the last four
    // of a number shown whole.
    void aNumberCutByTheLimitShowsNoneOfItsFirstDigits_data()
    {
        // Each text is masked whole once to learn which digits may show at all, then again at
        // every cut position.
        QTest::addColumn<QString>("text");
        QTest::newRow("in groups") << "电话 138 1234 5678 谢谢";
        QTest::newRow("escaped blanks") << "content=138%201234%205678&x=y";
        QTest::newRow("escaped full-width")
            << "content=%EF%BC%91%EF%BC%93%EF%BC%98%EF%BC%91%EF%BC%92%EF%BC%93%EF%BC%94%EF%BC%95%EF%BC%96%EF%BC%97"
               "%EF%BC%98&x=y";
        QTest::newRow("full-width") << "１３８１２３４５６７８。";
        QTest::newRow("with +86") << "+86 138-1234-5678.";
        QTest::newRow("under a phone's name") << "&clientTel=13812345678&x=y";
        QTest::newRow("short runs under a phone's name") << R"({"driverTel":"0571.8888.123"})";
    }
    void aNumberCutByTheLimitShowsNoneOfItsFirstDigits()
    {
        QFETCH(QString, text);
        // The digits the full mask shows, for example "5678" for the grouped row.
        const QString whole = digitsOf(SystemLog::mask(text));
        for (qsizetype at = 0; at <= text.size(); ++at) {
            // MaxLineLength - at filler characters put the limit at characters into the text; the
            // trailing " and on" keeps every line over the limit, even when at equals the text's
            // length.
            const QString filler(SystemLog::MaxLineLength - at, u'x');
            const QString out = SystemLog::mask(filler + text + QStringLiteral(" and on"));
            QVERIFY2(out.startsWith(filler) && out.contains(QStringLiteral("… (+")),
                     qPrintable(out.mid(filler.size())));
            // Only the part before the marker's ellipsis is what the cut line shows of the text.
            const QString shown = digitsOf(out.mid(filler.size()).section(u'…', 0, 0));
            QVERIFY2(shown.isEmpty() || shown == whole, qPrintable(QStringLiteral("cut at %1: %2").arg(at).arg(shown)));
        }
    }

    // Nor does a secret cut by the limit show its first part: a registered one, or a value
    // under a secret's name.
    void aSecretCutByTheLimitShowsNoneOfIt_data()
    {
        // The letters occur in the secret but nowhere else in the shown part (filler, surrounding
        // text or marker), so any one of them seen means a piece of the secret leaked.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("secretLetters");
        QTest::newRow("in a query") << "&protocol=QZQZQZQZ&x=1"
                                    << "QZ";
        QTest::newRow("in json") << R"({"captcha":"QZQZ","protocol":"QZQZQZQZ"})"
                                 << "QZ";
        QTest::newRow("registered") << "started with MAPKEY0000SECRET."
                                    << "MAPKEYSCRT0";
        QTest::newRow("registered, escaped") << "k=GEO%2FKEY%2BSECRET&x"
                                             << "GEOKYSCRT";
    }
    void aSecretCutByTheLimitShowsNoneOfIt()
    {
        QFETCH(QString, text);
        QFETCH(QString, secretLetters);
        for (qsizetype at = 0; at <= text.size(); ++at) {
            const QString filler(SystemLog::MaxLineLength - at, u'x');
            const QString shown =
                SystemLog::mask(filler + text + QStringLiteral(" and on")).mid(filler.size()).section(u'…', 0, 0);
            for (QChar c : secretLetters)
                QVERIFY2(!shown.contains(c), qPrintable(QStringLiteral("cut at %1: %2").arg(at).arg(shown)));
        }
    }

    // A line masked before is answered from memory; a secret added since is still masked
    // in it, and a line masked once masks the same the next time.
    void aLineLoggedAgainIsMaskedAgain()
    {
        // The same line masked twice must agree. After addSecret the next result must include the
        // new secret, so a memoized answer is not reused stale. LATE-SECRET-9 stays registered for
        // the rest of the run.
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
        // The sink receives each masked line as text only. Both secret values, the captcha and the
        // registered key must be absent from what it got.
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
        // With no sink set, Qt's handler gets the category name and the masked text.
        HandledLines handled;
        SystemLog::log(lcFirstLayer(), QStringLiteral("first x.do?protocol=SEKRIT"));
        SystemLog::log(lcSecondLayer(), QStringLiteral("second"));
        QCOMPARE(handled.lines, (QStringList{"verolt.first first x.do?protocol=***", "verolt.second second"}));

        // The list is static, so lines from the first half are cleared by hand.
        handled.lines.clear();
        // Turning off the first category's info level drops its line from both the handler and the
        // sink; the second category still reaches both.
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
