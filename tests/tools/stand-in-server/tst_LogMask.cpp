// The stand-in's log hides phone numbers but their last four digits, in whatever form a
// line carries them, and keeps what is no phone number readable: the SMS code first.
#include "stand-in-server/LogMask.h"

#include <QTest>

// No server is started here: each row calls LogMask::mask on a line directly.
class tst_LogMask : public QObject
{
    Q_OBJECT
private slots:
    // Masking replaces every digit of a number but its last four with '*', and keeps separators
    // and escapes where they are.
    void phoneNumbers_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("masked");

        QTest::newRow("sign-in code") << "SMS code for 13812345678: 1234 (valid 120 s)"
                                      << "SMS code for *******5678: 1234 (valid 120 s)";
        QTest::newRow("request line") << "GET /velmarn/clientMobileService/login.do?clientTel=13812345678&captcha=1234 "
                                         "-> 200 login.do"
                                      << "GET /velmarn/clientMobileService/login.do?clientTel=*******5678&captcha=1234 "
                                         "-> 200 login.do";
        QTest::newRow("after another number") << "order 12 created for 13812345678"
                                              << "order 12 created for *******5678";
        // Digits count across the blanks: 11 digits in groups of 3, 4 and 4, so the first seven
        // become stars and each blank stays.
        QTest::newRow("blanks") << "text=call 138 1234 5678 please"
                                << "text=call *** **** 5678 please";
        QTest::newRow("escaped blanks") << "text=138%201234%205678&x=1"
                                        << "text=***%20****%205678&x=1";
        QTest::newRow("form blanks") << "q=138+1234+5678"
                                     << "q=***+****+5678";
        QTest::newRow("dots") << "138.1234.5678"
                              << "***.****.5678";
        QTest::newRow("dashes") << "138-1234-5678"
                                << "***-****-5678";
        QTest::newRow("country code") << "+86 138 1234 5678"
                                      << "+86 *** **** 5678";
        // %2B stays as it is, and the 13 digits after it (country code and number) become 9 stars
        // followed by 5678.
        QTest::newRow("country code escaped") << "contactTel=%2B8613812345678"
                                              << "contactTel=%2B*********5678";
        // Full-width digits count as digits, one star each.
        QTest::newRow("full-width digits")
            << QString::fromUtf8("备注 １３８１２３４５６７８") << QString::fromUtf8("备注 *******５６７８");
        // Each %EF%BC%9x triple is one escaped full-width digit, and the whole triple becomes a
        // single star: 11 digits leave 7 stars.
        QTest::newRow("escaped full-width digits") << "text=%EF%BC%91%EF%BC%93%EF%BC%98%EF%BC%91%EF%BC%92%EF%BC%93%EF%"
                                                      "BC%94%EF%BC%95%EF%BC%96%EF%BC%97%EF%BC%98"
                                                   << "text=*******%EF%BC%95%EF%BC%96%EF%BC%97%EF%BC%98";
        // Under a phone key such as contactTel, even a landline in dashed groups is masked.
        QTest::newRow("landline under a phone's name") << "contactTel=0571-8765-4321"
                                                       << "contactTel=****-****-4321";
        QTest::newRow("JSON") << R"({"driverTel":"13912345678","n":1})"
                              << R"({"driverTel":"*******5678","n":1})";

        // Not phone numbers: they stay as they are.
        const QStringList kept = {
            "tel=123456",                                         // under seven digits
            "tel=4008001234",                                     // the operator's service line
            "order 138123456789012 finished",                     // too long for a mobile number
            "at 20:15 1381234567 dialled",                        // too short for one
            "location=30.274099,120.155098&lat=30.27&lon=120.15", // coordinates
            "ver=3.150000&yuYueTime=30&driverCount=1",
            "startAddress=%E6%AD%A6%E6%9E%97%E5%B9%BF%E5%9C%BA%201381", // escapes are not digits
            "listening on http://127.0.0.1:8765",
        };
        // Each kept line is its own row, named after the line, and must come back unchanged.
        for (const QString &line : kept)
            QTest::addRow("kept: %s", qPrintable(line)) << line << line;
    }
    // Each row compares LogMask::mask's output with the expected line.
    void phoneNumbers()
    {
        QFETCH(QString, line);
        QFETCH(QString, masked);
        QCOMPARE(LogMask::mask(line), masked);
    }

    // The values of named secret keys become "***" whatever their length; the captcha value is not
    // among them and stays readable.
    void secretsButNotTheSmsCode_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("masked");
        QTest::newRow("token and code") << "clientTel=13800000000&captcha=4321&protocol=tok3n"
                                        << "clientTel=*******0000&captcha=4321&protocol=***";
        QTest::newRow("payment") << "password=654321&accountNum=6222acct&notify_id=n&sign=s%2F"
                                 << "password=***&accountNum=***&notify_id=***&sign=***";
        // Key names match whole: driverKey and protocolVersion only contain a secret's name, so
        // they are left alone.
        QTest::newRow("names inside others stay") << "driverKey=1&protocolVersion=2"
                                                  << "driverKey=1&protocolVersion=2";
    }
    void secretsButNotTheSmsCode()
    {
        QFETCH(QString, line);
        QFETCH(QString, masked);
        QCOMPARE(LogMask::mask(line), masked);
    }
};

// Builds main() around a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(tst_LogMask)
#include "tst_LogMask.moc"
