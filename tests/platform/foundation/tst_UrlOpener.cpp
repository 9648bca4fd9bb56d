/*
 * Checks UrlOpener's static helpers. canOpenURL accepts a fixed set of schemes whatever their case
 * and refuses others, including file, a missing scheme and an empty string. desktopUrl rewrites
 * tel and sms links written with slashes into the plain scheme:number form the desktop handler
 * receives. openURL can be diverted to a recorder so tests see what would be opened and what is
 * logged; the recorder is process-wide, so each test that sets it puts it back to nullptr.
 */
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
        // Rows pair a URL with canOpenURL's expected answer; scheme case does not matter, as the
        // upper-case HTTPS row shows.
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

    // What the desktop's handler receives: the digits dialled, never a host read from them.
    void theDesktopGetsTheNumberDialled_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("desktop");
        QTest::newRow("hotline 400-000-0000") << "tel://4000000000"
                                              << "tel:4000000000";
        QTest::newRow("400 number") << "tel://4008123456"
                                    << "tel:4008123456";
        QTest::newRow("mobile") << "tel://13912345678"
                                << "tel:13912345678";
        QTest::newRow("short number") << "tel://110"
                                      << "tel:110";
        QTest::newRow("already plain") << "tel:4000000000"
                                       << "tel:4000000000";
        QTest::newRow("sms") << "sms://13800000000"
                             << "sms:13800000000";
        // The "?" and "#" are percent-encoded so they stay part of the number instead of becoming
        // a query and a fragment.
        QTest::newRow("query-like text stays in the number") << "tel://400?x=1#y"
                                                             << "tel:400%3Fx=1%23y";
        // Only tel and sms are rewritten; an http URL passes through unchanged.
        QTest::newRow("http untouched") << "http://127.0.0.1:8765/a.html"
                                        << "http://127.0.0.1:8765/a.html";
    }
    void theDesktopGetsTheNumberDialled()
    {
        QFETCH(QString, url);
        QFETCH(QString, desktop);
        // toEncoded gives the percent-encoded form, which is compared as Latin-1 text.
        QCOMPARE(QString::fromLatin1(UrlOpener::desktopUrl(url).toEncoded()), desktop);
    }

    void testsRecordInsteadOfOpening()
    {
        QStringList opened;
        UrlOpener::setRecorderForTesting([&](const QString &url) {
            opened << url;
            return true;
        });
        // LogCapture collects log lines while it lives; they are read before the recorder is
        // cleared.
        LogCapture log;
        QVERIFY(UrlOpener::openURL("tel://400-000-0000"));
        QVERIFY(UrlOpener::openURL("http://x/a.do?protocol=SECRETTOKEN"));
        const QStringList logged = log.lines();
        UrlOpener::setRecorderForTesting(nullptr);
        // The recorder gets each URL exactly as passed, query included.
        QCOMPARE(opened, QStringList({"tel://400-000-0000", "http://x/a.do?protocol=SECRETTOKEN"}));
        QCOMPARE(logged.size(), 2);
        // One log line per open, and the query text of the second URL is kept out of the log.
        QVERIFY(!logged.join('\n').contains("SECRETTOKEN"));
    }

    void recorderAnswerIsReturned()
    {
        // The recorder's return value becomes openURL's result.
        UrlOpener::setRecorderForTesting([](const QString &) { return false; });
        QVERIFY(!UrlOpener::openURL("sms:1"));
        UrlOpener::setRecorderForTesting(nullptr);
    }

    // With no recorder set, a scheme that canOpenURL refuses makes openURL return false.
    void unknownSchemeIsNotOpened() { QVERIFY(!UrlOpener::openURL("weixin://app/wx/")); }
};

QTEST_GUILESS_MAIN(TestUrlOpener)
#include "tst_UrlOpener.moc"
