#include "core/LogCapture.h"
#include "platform/foundation/UrlOpener.h"

#include <QtTest>

class TestUrlOpener : public QObject
{
    Q_OBJECT
private slots:
    void canOpen_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("canOpen");
        QTest::newRow("tel") << "tel://4000000000" << true;
        QTest::newRow("sms") << "sms:13800000000" << true;
        QTest::newRow("http") << "http://127.0.0.1:8765/velmarn/html/kaplun/about.html" << true;
        QTest::newRow("https upper case") << "HTTPS://example.invalid/" << true;
        QTest::newRow("settings") << "prefs:root=LOCATION_SERVICES" << true;
        QTest::newRow("app settings") << "app-settings:" << true;
        QTest::newRow("messaging app") << "weixin://" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("no scheme") << "4000000000" << false;
        QTest::newRow("empty") << "" << false;
    }
    void canOpen()
    {
        QFETCH(QString, url);
        QFETCH(bool, canOpen);
        QCOMPARE(UrlOpener::canOpenURL(url), canOpen);
    }

    void testsRecordInsteadOfOpening()
    {
        QStringList opened;
        UrlOpener::setRecorderForTesting([&](const QString &url) {
            opened << url;
            return true;
        });
        LogCapture log;
        QVERIFY(UrlOpener::openURL("tel://400-000-0000"));
        QVERIFY(UrlOpener::openURL("http://x/a.do?protocol=SECRETTOKEN"));
        const QStringList logged = log.lines();
        UrlOpener::setRecorderForTesting(nullptr);
        QCOMPARE(opened, QStringList({"tel://400-000-0000", "http://x/a.do?protocol=SECRETTOKEN"}));
        QCOMPARE(logged.size(), 2);
        QVERIFY(!logged.join('\n').contains("SECRETTOKEN"));
    }

    void recorderAnswerIsReturned()
    {
        UrlOpener::setRecorderForTesting([](const QString &) { return false; });
        QVERIFY(!UrlOpener::openURL("sms:1"));
        UrlOpener::setRecorderForTesting(nullptr);
    }

    void unknownSchemeIsNotOpened()
    {
        QVERIFY(!UrlOpener::openURL("weixin://app/wx/"));
    }
};

QTEST_GUILESS_MAIN(TestUrlOpener)
#include "tst_UrlOpener.moc"
