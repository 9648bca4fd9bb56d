// The shared helpers: driver names, the round photo, the share text, the integer
// test, the time and the two synchronous requests.
#include "config/Settings.h"
#include "core/ClosedPort.h"
#include "core/LogCapture.h"
#include "core/LoopbackHttpServer.h"
#include "core/VirtualClockScope.h"
#include "platform/foundation/Clock.h"
#include "ui/Utils.h"

#include <QPainter>
#include <QThread>
#include <QtTest>

// Each xxx_data slot feeds the slot of the same name, which QtTest runs once per row with the
// columns fetched by QFETCH.
class TestUtils : public QObject
{
    Q_OBJECT

private slots:
    // Full mode shows a given name unchanged, even when it is empty. Short mode keeps the first
    // character and appends the title, so "Wang" becomes "W师傅". Only a null name gives the generic
    // form in full mode, while short mode gives it for both null and empty.
    void driverName_data()
    {
        QTest::addColumn<bool>("fullName");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("full, absent") << true << QString() << QStringLiteral("司机师傅");
        QTest::newRow("full, empty") << true << QStringLiteral("") << QStringLiteral("");
        QTest::newRow("full, two characters") << true << QStringLiteral("李四") << QStringLiteral("李四");
        QTest::newRow("short, absent") << false << QString() << QStringLiteral("司机师傅");
        QTest::newRow("short, empty") << false << QStringLiteral("") << QStringLiteral("司机师傅");
        QTest::newRow("short, two characters") << false << QStringLiteral("李四") << QStringLiteral("李师傅");
        QTest::newRow("short, latin") << false << QStringLiteral("Wang") << QStringLiteral("W师傅");
    }

    void driverName()
    {
        QFETCH(bool, fullName);
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QCOMPARE(Utils::getDiverName(name, fullName), shown);
        // QString's == counts null and empty as equal, so nullness is compared on its own to tell
        // the empty row apart from the generic one.
        QCOMPARE(Utils::getDiverName(name, fullName).isNull(), shown.isNull());
        // The one-argument call is compared only on rows whose flag matches ShowDriverFullName, so
        // the check holds whichever value that setting has.
        if (fullName == ShowDriverFullName)
            QCOMPARE(Utils::getDiverName(name), shown);
    }

    // The share text is a fixed prefix, then ServerBaseURL, then a fixed page path. The invitation
    // code passed in is not used.
    void shareTextUsesTheServicePrefixAndNotTheCode()
    {
        const QString text = Utils::getShareMessageModelWithInvitationCode(QStringLiteral("K7Q2"));
        QCOMPARE(text, QStringLiteral("亲，推荐您一个很好用的服务客户端-Verolt，下载地址>> ") + ServerBaseURL
                           + QStringLiteral("html/kaplun/md.html "));
        // The trailing space after the page name is part of the expected text.
        QVERIFY(text.endsWith(QLatin1String("/md.html ")));
        QVERIFY(!text.contains(QLatin1String("K7Q2")));
    }

    // Rows that pass allow any surrounding whitespace, including tabs and newlines, and one
    // leading sign. Twelve digits (123456789012) pass even though they exceed 2147483647, the
    // 32-bit int limit. Rows that fail include a blank inside the number and full-width digits.
    void pureInt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("pure");
        QTest::newRow("six digits") << "123456" << true;
        QTest::newRow("blanks around") << " 42 " << true;
        QTest::newRow("line breaks around") << "\n7\t\n" << true;
        QTest::newRow("plus") << "+7" << true;
        QTest::newRow("minus zero") << "-0" << true;
        QTest::newRow("twelve digits") << "123456789012" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("absent") << QString() << false;
        QTest::newRow("blank only") << "  " << false;
        QTest::newRow("lone sign") << "-" << false;
        QTest::newRow("sign then blank") << "+ 7" << false;
        QTest::newRow("trailing letter") << "12a" << false;
        QTest::newRow("decimal") << "1.5" << false;
        QTest::newRow("two numbers") << "1 2" << false;
        QTest::newRow("full-width digits") << "１２" << false;
    }

    void pureInt()
    {
        QFETCH(QString, text);
        QFETCH(bool, pure);
        // Each row checks only the true or false answer.
        QCOMPARE(Utils::isPureInt(text), pure);
    }

    void circleImageKeepsSizeAndCorners()
    {
        QImage photo(60, 60, QImage::Format_ARGB32);
        photo.fill(Qt::red);
        const QImage round = Utils::circleImage_withParam(photo, 3);
        QCOMPARE(round.size(), QSize(60, 60));
        // With an inset of 3 on a 60-pixel canvas the circle spans 3 to 57. The corners and (30,
        // 1), above the top edge at y 3, must stay fully transparent.
        for (const QPoint corner : {QPoint(0, 0), QPoint(59, 0), QPoint(0, 59), QPoint(59, 59), QPoint(30, 1)})
            QCOMPARE(round.pixelColor(corner).alpha(), 0);
        QCOMPARE(round.pixelColor(30, 30), QColor(Qt::red));
        // Just inside the circle of diameter 54: the inner half of the white ring.
        const QColor ring = round.pixelColor(30, 3);
        // A white ring needs high green and blue as well as alpha; red alone would match the
        // photo. On failure the pixel is printed as #AARRGGBB.
        QVERIFY2(ring.green() > 150 && ring.blue() > 150 && ring.alpha() > 150, qPrintable(ring.name(QColor::HexArgb)));
        // By y 7 the ring has ended and the photo shows through unchanged.
        QCOMPARE(round.pixelColor(30, 7), QColor(Qt::red));
    }

    // The whole photo goes into the inset circle, scaled, not cut out of the full canvas.
    void circleImageScalesThePhotoIntoTheInsetRectangle()
    {
        QImage photo(60, 60, QImage::Format_ARGB32);
        photo.fill(Qt::green);
        QPainter(&photo).fillRect(15, 15, 30, 30, Qt::red);
        // An inset of 15 leaves a circle of diameter 30 spanning 15 to 45. The photo's whole 60
        // pixels must be squeezed into that span.
        const QImage round = Utils::circleImage_withParam(photo, 15);
        // Canvas y 17.5 is photo y 5 (green border) when scaled, photo y 17.5 (red) when cut.
        const QColor c = round.pixelColor(30, 17);
        QVERIFY2(c.green() > 200 && c.red() < 60, qPrintable(c.name()));
        // The centre is red whether the photo is scaled or cut, so this only checks that the
        // middle keeps the photo's colour.
        QCOMPARE(round.pixelColor(30, 30), QColor(Qt::red));
        // y 12 lies above the circle's top at 15, so it is transparent.
        QCOMPARE(round.pixelColor(30, 12).alpha(), 0);
    }

    // A null photo gives a null image, not a blank canvas.
    void circleImageOfNothingIsEmpty() { QVERIFY(Utils::circleImage_withParam(QImage(), 3).isNull()); }

    void timeTextUsesCalendarYearAnd24HourClock()
    {
        // 29 December 2025 is in the first week of 2026; 21 o'clock is 09 on a 12-hour clock.
        VirtualClockScope clock(QDateTime(QDate(2025, 12, 29), QTime(21, 5, 7, 9), Qt::LocalTime));
        // The capture is opened just before the call, so its lines come from getTimeNow alone.
        LogCapture log;
        const QString text = Utils::getTimeNow();
        const QStringList lines = log.lines();
        // Milliseconds follow a colon and are padded to three digits, so 9 ms reads 009.
        QCOMPARE(text, QStringLiteral("2025-12-29 21:05:07:009"));
        // getTimeNow also writes exactly one log line, equal to the text it returns.
        QCOMPARE(lines, QStringList{text});
        // getCurrentTimeLong reads the same clock the scope controls, so it equals Clock::now
        // exactly.
        QCOMPARE(Utils::getCurrentTimeLong(), Clock::now());
    }

    // A status of 500 still returns its body. An empty body gives an empty text that is not null.
    // Bytes that are not valid UTF-8 give null, including a multi-byte character cut short.
    void syncGet_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text"); // null: no text
        QTest::newRow("JSON in UTF-8") << QByteArray(R"({"result":1,"code":"邀请"})") << 200
                                       << QStringLiteral(R"({"result":1,"code":"邀请"})");
        QTest::newRow("error status still answers") << QByteArray("busy") << 500 << QStringLiteral("busy");
        QTest::newRow("empty body is the empty text") << QByteArray() << 200 << QStringLiteral("");
        QTest::newRow("invalid UTF-8") << QByteArray("ok\xff\xfe") << 200 << QString();
        QTest::newRow("cut inside a character") << QByteArray("\xe9\x82") << 200 << QString();
    }

    void syncGet()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, text);
        LoopbackHttpServer server;
        // The route answers with the row's body and status.
        server.setRoute(QStringLiteral("/velmarn/clientMobileService/getInvitationCode.do"), body, status);
        // The URL is taken as given: the escapes reach the server untouched.
        const QString url = QString::fromLatin1(
            server
                .url(QStringLiteral(
                    "/velmarn/clientMobileService/getInvitationCode.do?clientTel=%28null%29&x=%E5%A5%BD"))
                .toEncoded());
        LogCapture log;
        const QString reply = Utils::getHtmlContentWithGetSync(url);
        const QStringList lines = log.lines();

        QCOMPARE(reply, text);
        // The nullness comparison separates an empty reply from a failed decode, which QCOMPARE on
        // the strings alone would treat as equal.
        QCOMPARE(reply.isNull(), text.isNull());
        // The request is sent exactly once, as a GET. The target arrives byte for byte, with %28,
        // %29 and %E5%A5%BD neither decoded nor encoded again.
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(server.requests().first().method, QByteArray("GET"));
        QCOMPARE(server.requests().first().target,
                 QByteArray("/velmarn/clientMobileService/getInvitationCode.do?clientTel=%28null%29&x=%E5%A5%BD"));
        // Each synchronous request logs exactly one line.
        QCOMPARE(lines.size(), 1);
    }

    // The asynchronous GET answers on the main thread, and not a screen that has gone.
    void asyncGetAnswersOnlyALivingReceiver()
    {
        LoopbackHttpServer server;
        server.setRoute(QStringLiteral("/code"), QByteArray(R"({"result":1})"));
        const QString url = server.url(QStringLiteral("/code")).toString();
        QStringList heard;
        auto listen = [&heard](const QString &who) {
            return [&heard, who](const QString &body) {
                // QVERIFY inside the callback fails the test if an answer arrives on the network
                // thread instead of the main one.
                QVERIFY(QThread::currentThread() == QCoreApplication::instance()->thread());
                heard << who + QLatin1Char(' ') + body;
            };
        };
        QObject living;
        auto *leaving = new QObject;
        Utils::getHtmlContentWithGet(&living, url, listen(QStringLiteral("living")));
        Utils::getHtmlContentWithGet(leaving, url, listen(QStringLiteral("leaving")));
        // A null receiver is still answered; only a receiver that has been deleted is skipped.
        Utils::getHtmlContentWithGet(nullptr, url, listen(QStringLiteral("nobody")));
        // The object is deleted before the event loop runs, so its answer can only arrive after it
        // is gone.
        delete leaving;
        QTRY_COMPARE(heard.size(), 2);
        // All three requests must reach the server. The 50 ms wait then gives a late callback for
        // the deleted receiver time to show up before the list is compared.
        QVERIFY(QTest::qWaitFor([&] { return server.requests().size() == 3; }));
        QTest::qWait(50);
        // Answers may come back in any order, so the list is sorted before comparing.
        heard.sort();
        QCOMPARE(heard,
                 (QStringList{QStringLiteral("living {\"result\":1}"), QStringLiteral("nobody {\"result\":1}")}));
    }

    void syncGetWithoutAnswerGivesNoText()
    {
        LoopbackHttpServer server;
        LoopbackHttpServer::Route hang;
        // A Hang route accepts the request but never replies. The synchronous GET must give up and
        // return null instead of blocking the test.
        hang.action = LoopbackHttpServer::Route::Action::Hang;
        server.setRoute(QStringLiteral("/hang"), hang);
        QVERIFY(Utils::getHtmlContentWithGetSync(server.url(QStringLiteral("/hang")).toString()).isNull());

        // closedLoopbackPort gives a port with no listener, so the connection is refused.
        const QString refused = QStringLiteral("http://127.0.0.1:%1/x").arg(closedLoopbackPort());
        QVERIFY(Utils::getHtmlContentWithGetSync(refused).isNull());
    }

    void syncLogIsMasked()
    {
        LoopbackHttpServer server;
        server.setRoute(QStringLiteral("/code"), QByteArray(R"({"dimensionalCode":"PAY1234","protocol":"tok"})"));
        LogCapture log;
        const QString reply = Utils::getHtmlContentWithGetSync(server.url(QStringLiteral("/code")).toString());
        const QStringList lines = log.lines();
        // The caller still gets the full body; only the log line hides the dimensionalCode and
        // protocol values.
        QVERIFY(reply.contains(QLatin1String("PAY1234")));
        QCOMPARE(lines.size(), 1);
        QVERIFY(!lines.first().contains(QLatin1String("PAY1234")));
        QVERIFY(!lines.first().contains(QLatin1String("tok")));
    }

    void syncPostSendsTheBodyAsUtf8()
    {
        LoopbackHttpServer server;
        server.setRoute(QStringLiteral("/post.do"), QByteArray("好的"));
        // The query string stays in the URL, and the form text goes out as the request body.
        const QString reply = Utils::getHtmlContentWithPostSync_constantString(
            server.url(QStringLiteral("/post.do?a=1")).toString(), QStringLiteral("content=意见 1"));
        QCOMPARE(reply, QStringLiteral("好的"));
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(server.requests().first().method, QByteArray("POST"));
        QCOMPARE(server.requests().first().target, QByteArray("/post.do?a=1"));
        // The body bytes must be the UTF-8 encoding of the text, Chinese characters included. The
        // reply is decoded from UTF-8 as well.
        QCOMPARE(server.requests().first().body, QStringLiteral("content=意见 1").toUtf8());
    }

    void syncPostWithoutAnswerGivesNoText()
    {
        LoopbackHttpServer server;
        LoopbackHttpServer::Route hang;
        hang.action = LoopbackHttpServer::Route::Action::Hang;
        server.setRoute(QStringLiteral("/hang"), hang);
        // As with GET, a server that never answers gives a null text.
        QVERIFY(Utils::getHtmlContentWithPostSync_constantString(server.url(QStringLiteral("/hang")).toString(), "x")
                    .isNull());
    }
};

QTEST_MAIN(TestUtils)
#include "tst_Utils.moc"
