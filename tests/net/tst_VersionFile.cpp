// Reading the version file: when it offers a newer build, what the offer says, and
// which addresses in it may be opened.
#include "config/Settings.h"
#include "net/VersionFile.h"

#include <QtTest>

// Tests VersionFile, which fromReply builds either from a parsed JSON document or from no reply at
// all. verCode is read from a JSON number or from text. It is 0 when absent, when unreadable, or
// when the top level is a list. isNewerThanInstalled compares it with CurrentVersionCode, which
// the rows take to be "1". offerTitle prints number with two decimals, and 0.00 when it is absent.
// verName is kept verbatim, and isOpenableUpdateAddress accepts only http and https addresses
// (scheme in any case) that have a host.
class TestVersionFile : public QObject
{
    Q_OBJECT
private slots:
    // Text codes are read leniently: " +7x" still counts as newer than 1, while "abc" counts as 0.
    // A number given as the text "3.2" still prints as 3.20.
    void offersOnlyANewerCode_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("newer");
        QTest::addColumn<QString>("title");
        QTest::newRow("number 2") << QByteArray(R"({"verCode":2,"number":1.5})") << true << "新版本: 1.50";
        QTest::newRow("text 2") << QByteArray(R"({"verCode":"2","number":"3.2"})") << true << "新版本: 3.20";
        QTest::newRow("text with blanks") << QByteArray(R"({"verCode":" +7x"})") << true << "新版本: 0.00";
        QTest::newRow("same") << QByteArray(R"({"verCode":1,"number":1.5})") << false << "新版本: 1.50";
        QTest::newRow("older") << QByteArray(R"({"verCode":0})") << false << "新版本: 0.00";
        QTest::newRow("not a number") << QByteArray(R"({"verCode":"abc"})") << false << "新版本: 0.00";
        QTest::newRow("missing") << QByteArray("{\"verName\":\"http://x/\"}") << false << "新版本: 0.00";
        QTest::newRow("a list") << QByteArray(R"([{"verCode":9}])") << false << "新版本: 0.00";
    }
    void offersOnlyANewerCode()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, newer);
        QFETCH(QString, title);
        const VersionFile f = VersionFile::fromReply(QJsonDocument::fromJson(body));
        // Guards the table: every newer flag in the rows assumes the installed code is "1".
        QCOMPARE(CurrentVersionCode, QStringLiteral("1"));
        QCOMPARE(f.isNewerThanInstalled(), newer);
        QCOMPARE(f.offerTitle(), title);
    }

    void noReplyReadsAsCodeZero()
    {
        const VersionFile f = VersionFile::fromReply(std::nullopt);
        QCOMPARE(f.verCode(), 0);
        QVERIFY(f.verName().isNull());
        QVERIFY(!f.isNewerThanInstalled());
        // A missing reply still compares as code 0, which is newer than -1.
        QVERIFY(f.isNewerThan(QStringLiteral("-1")));
    }

    void keepsTheAddressUnchanged()
    {
        const VersionFile f = VersionFile::fromReply(
            QJsonDocument::fromJson("{\"verCode\":3,\"verName\":\"https://dl.example/app?v=3&c=001\"}"));
        QCOMPARE(f.verName(), QStringLiteral("https://dl.example/app?v=3&c=001"));
        // Only the ending of the built address is checked.
        QVERIFY(VersionFile::url().endsWith(QStringLiteral("APPLink/001/IOSclient.json")));
    }

    // Only http and https addresses with a host are accepted. tel, sms, file, relative, host-less,
    // empty and null addresses are all refused.
    void opensOnlyWebAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("openable");
        QTest::newRow("http") << "http://127.0.0.1:8080/velmarn/download.html" << true;
        QTest::newRow("https upper") << "HTTPS://dl.example/x" << true;
        QTest::newRow("tel") << "tel://110" << false;
        QTest::newRow("sms") << "sms:10086" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("relative") << "download.html" << false;
        QTest::newRow("no host") << "http:///x" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("null") << QString() << false;
    }
    void opensOnlyWebAddresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, openable);
        QCOMPARE(VersionFile::isOpenableUpdateAddress(address), openable);
    }
};

QTEST_GUILESS_MAIN(TestVersionFile)
#include "tst_VersionFile.moc"
