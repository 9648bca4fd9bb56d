// Bad answers on purpose: each mode switched on for one operation spoils that
// operation's answers only, until cleared or spent.
#include "StandInTestCase.h"
#include "WireClient.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <thread>

using namespace wire;

// The phone signed in by init; every request helper below sends it as clientTel.
static const QString kTel = QStringLiteral("13800000000");

// Registers the enum with Qt's metatype system, so addColumn<FaultMode> and QFETCH can carry it in
// data rows.
Q_DECLARE_METATYPE(FaultMode)

class tst_Faults : public StandInTestCase
{
    Q_OBJECT
    QString token;

    // Asks reservedOrderCount.do with the token from init, sending the pairs in the listed order;
    // this is the operation the faults are set on.
    Got countAsked()
    {
        return ask(server->port(), "reservedOrderCount.do",
                   {{"ver", kVer}, {"clientTel", kTel}, {"protocol", token}, {"agentID", kAgent}});
    }
    // The same count request as a path string, for the httplib client below, which reads the body
    // in pieces rather than whole.
    std::string countPath()
    {
        return target("reservedOrderCount.do",
                      {{"ver", kVer}, {"clientTel", kTel}, {"protocol", token}, {"agentID", kAgent}})
            .toStdString();
    }
    // Page 1 of accountInfoDetail.do: a second operation, used to show that a fault set on the
    // count touches nothing else.
    Got listAsked()
    {
        return ask(server->port(), "accountInfoDetail.do",
                   {{"ver", kVer}, {"clientTel", kTel}, {"protocol", token}, {"agentID", kAgent}, {"page", "1"}});
    }

private slots:
    // Each test starts from a fresh server, so faults, held answers, logs and sign-ins from the
    // test before do not carry over.
    void init()
    {
        QVERIFY(restartServer());
        // With text values the normal count answer is {"count":"0","result":"1"}; the wrong-types
        // row then expects the same keys as numbers.
        server->state().setValueStyle(ValueStyle::Texts);
        token = server->state().signIn(kTel).token;
    }

    // status 0 stands for no HTTP answer at all, as when the connection is dropped; the body
    // column is then not compared.
    void eachModeForOneOperation_data()
    {
        QTest::addColumn<FaultMode>("mode");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body"); // for the count request; "*" = not checked here
        // Slow only delays: the answer that arrives is the normal one.
        QTest::newRow("slow") << FaultMode::Slow << 200 << QByteArray(R"({"count":"0","result":"1"})");
        QTest::newRow("no body") << FaultMode::NoBody << 200 << QByteArray("");
        QTest::newRow("dropped") << FaultMode::Dropped << 0 << QByteArray("");
        // A non-JSON body's exact text is left open; the test only checks that it is non-empty and
        // does not parse.
        QTest::newRow("not json") << FaultMode::NotJson << 200 << QByteArray("*");
        QTest::newRow("json scalar") << FaultMode::JsonScalar << 200 << QByteArray("1");
        QTest::newRow("wrong shape") << FaultMode::WrongShape << 200 << QByteArray("[]");
        QTest::newRow("wrong types") << FaultMode::WrongTypes << 200 << QByteArray(R"({"count":0,"result":1})");
        // The 500 answer still carries the normal body, so only the status tells it apart.
        QTest::newRow("http 500") << FaultMode::Http500 << 500 << QByteArray(R"({"count":"0","result":"1"})");
        QTest::newRow("huge values") << FaultMode::HugeValues << 200
                                     << QByteArray(R"({"count":"99999999999","result":"99999999999"})");
    }
    // delayMs is set on every row, but only the slow row's expected answer is otherwise unchanged;
    // the 200 ms keeps each test short.
    void eachModeForOneOperation()
    {
        QFETCH(FaultMode, mode);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        Fault f = Fault::of(mode);
        f.delayMs = 200;
        server->setFault("reservedOrderCount.do", f);

        const Got spoiled = countAsked();
        QCOMPARE(spoiled.status, status);
        if (body == "*") {
            QVERIFY(!spoiled.body.isEmpty());
            QVERIFY(spoiled.json().isNull());
        } else if (status != 0) {
            QCOMPARE(spoiled.body, body);
        }
        // Every answer that arrives, spoiled or not, must carry Cache-Control no-store.
        if (status != 0)
            QCOMPARE(spoiled.cacheControl, QByteArray("no-store"));
        // The request log records which mode spoiled the answer, under the same name
        // FaultModes::name gives.
        QCOMPARE(server->requests("reservedOrderCount.do").last().fault, FaultModes::name(mode));

        // Another operation is untouched.
        QCOMPARE(listAsked().json().array().first().toObject().value("type"), QJsonValue("新用户赠送"));
        // An empty fault field in the log means the list answer went out unspoiled.
        QVERIFY(server->requests("accountInfoDetail.do").last().fault.isEmpty());

        // Until cleared.
        QCOMPARE(countAsked().status, status);
        // Clearing is per operation; clearFaults, used further down, clears every one.
        server->clearFault("reservedOrderCount.do");
        // Once cleared, the count answers normally again.
        QCOMPARE(countAsked().body, QByteArray(R"({"count":"0","result":"1"})"));
    }

    // Bodies no client should read whole; the stand-in makes them as it sends them.
    void hugeAndEndlessBodies()
    {
        // HugeBody announces its full length up front, so a client that trusts Content-Length
        // would try to read all of it.
        server->setFault("reservedOrderCount.do", Fault::of(FaultMode::HugeBody));
        {
            httplib::Client cli("127.0.0.1", server->port());
            qint64 received = 0;
            std::string length;
            // In cpp-httplib the second callback receives the body in pieces, and returning false
            // from it ends the download; the first sees the headers before any body.
            const auto res = cli.Get(
                countPath().c_str(),
                [&](const httplib::Response &r) {
                    length = r.get_header_value("Content-Length");
                    return true;
                },
                [&](const char *, size_t n) {
                    received += qint64(n);
                    return received < 1024 * 1024; // enough: then the client hangs up
                });
            // The announced length must be exactly FaultModes::HugeBodyBytes, even though only the
            // first megabyte is read.
            QCOMPARE(QByteArray::fromStdString(length), QByteArray::number(FaultModes::HugeBodyBytes));
            QVERIFY(received >= 1024 * 1024);
        }
        // EndlessBody sends chunked data with no length at all; the client stops after 4 MiB.
        server->setFault("reservedOrderCount.do", Fault::of(FaultMode::EndlessBody));
        {
            httplib::Client cli("127.0.0.1", server->port());
            qint64 received = 0;
            bool chunked = false;
            cli.Get(
                countPath().c_str(),
                [&](const httplib::Response &r) {
                    chunked = r.get_header_value("Transfer-Encoding") == "chunked";
                    return true;
                },
                [&](const char *, size_t n) {
                    received += qint64(n);
                    return received < 4 * 1024 * 1024;
                });
            QVERIFY(chunked);
            QVERIFY(received >= 4 * 1024 * 1024);
        }
        // Only the last request is checked: the endless-body one.
        QCOMPARE(server->requests("reservedOrderCount.do").last().fault, QStringLiteral("endless-body"));
        server->clearFault("reservedOrderCount.do");
        QCOMPARE(countAsked().body, QByteArray(R"({"count":"0","result":"1"})"));
    }

    void shapesAndValuesOfListsSpoilToo()
    {
        // On a list operation, the wrong shape is an object where an array is expected.
        server->setFault("accountInfoDetail.do", Fault::of(FaultMode::WrongShape));
        QCOMPARE(listAsked().body, QByteArray(R"({"result":0})"));
        server->setFault("accountInfoDetail.do", Fault::of(FaultMode::WrongTypes));
        // "新用户赠送" reads as no number: null; "50.00" becomes 50.
        QCOMPARE(listAsked().json().array().first().toObject().value("type"), QJsonValue(QJsonValue::Null));
        // The text "50.00" turns into the JSON number 50.
        QCOMPARE(listAsked().json().array().first().toObject().value("amount"), QJsonValue(50));
        server->setFault("accountInfoDetail.do", Fault::of(FaultMode::HugeValues));
        // HugeValues makes a text field at least 4096 bytes long in UTF-8.
        QVERIFY(listAsked().json().array().first().toObject().value("type").toString().toUtf8().size() >= 4096);
    }

    // A custom fault sends the given status and body verbatim; remaining = 2 makes it serve two
    // requests and then switch itself off.
    void anExactAnswerForAFewRequests()
    {
        Fault f = Fault::custom(404, "<html>gone</html>");
        f.remaining = 2;
        server->setFault("reservedOrderCount.do", f);
        // First request: the 404.
        QCOMPARE(countAsked().status, 404);
        // Second request: the same answer, this time checked by its body.
        QCOMPARE(countAsked().body, QByteArray("<html>gone</html>"));
        QCOMPARE(countAsked().status, 200); // spent
    }

    // Dropping the answer does not cancel the work: the SMS code is still made for the phone.
    void theOperationStillTakesEffect()
    {
        server->setFault("captcha.do", Fault::of(FaultMode::Dropped));
        QCOMPARE(ask(server->port(), "captcha.do", {{"clientTel", "13900000000"}, {"agentID", kAgent}}).status, 0);
        QVERIFY(!server->state().smsCode("13900000000").isEmpty());
    }

    // With both operations slowed, each must still run only once; a second login would find the
    // code already used and fail.
    void aSlowOperationHappensOnce()
    {
        const QString tel = QStringLiteral("13900000000");
        server->setFault("captcha.do", Fault::slow(100));
        server->setFault("login.do", Fault::slow(100));
        ask(server->port(), "captcha.do", {{"clientTel", tel}, {"agentID", kAgent}});
        // One masked log line shows the captcha ran once; the mask keeps the phone's last four
        // digits.
        QCOMPARE(server->logLines().filter("SMS code for *******0000").size(), 1);
        // Run twice, the login would find its own code already spent.
        const QJsonObject login =
            ask(server->port(), "login.do",
                {{"clientTel", tel}, {"captcha", server->state().smsCode(tel)}, {"agentID", kAgent}})
                .json()
                .object();
        QCOMPARE(login.value("result").toVariant().toInt(), 1);
        QCOMPARE(login.value("protocol").toString(), server->state().token(tel));
        // The login's log entry shows the slow fault was in force when the answer went out.
        QCOMPARE(server->requests("login.do").last().fault, QString("slow"));
    }

    // A held answer is made when released: the operation takes effect then, with the
    // fault set by then.
    void anAnswerHeldGoesOutWhenReleased()
    {
        const QString tel = QStringLiteral("13900000000");
        // From here on, captcha answers wait on the server until released.
        server->holdAnswers("captcha.do");
        Got got;
        // ask blocks until the answer arrives, so it runs on its own thread while the test holds
        // and releases the answer.
        std::thread asker([&] { got = ask(server->port(), "captcha.do", {{"clientTel", tel}, {"agentID", kAgent}}); });
        // Polls for up to 10 s until the server reports one captcha answer waiting.
        const bool held = QTest::qWaitFor([&] { return server->heldAnswers("captcha.do") == 1; }, 10000);
        // While the answer is held, the operation has not run: no code exists yet, so this reads
        // as null.
        const QString codeWhileHeld = server->state().smsCode(tel);
        // A fault set after the hold still applies, because the answer is made only at release.
        server->setFault("captcha.do", Fault::of(FaultMode::JsonScalar));
        server->releaseAnswers("captcha.do");
        // Joined before any QVERIFY: a failing check returns early, and destroying a
        // still-joinable std::thread calls std::terminate.
        asker.join();
        QVERIFY(held);
        QVERIFY(codeWhileHeld.isNull());
        // The JSON-scalar fault set during the hold shaped the released answer.
        QCOMPARE(got.body, QByteArray("1"));
        QVERIFY(!server->state().smsCode(tel).isEmpty());
        QCOMPARE(server->heldAnswers("captcha.do"), 0);
        // Clears every operation's fault, so the last captcha answers normally with 200.
        server->clearFaults();
        QCOMPARE(ask(server->port(), "captcha.do", {{"clientTel", tel}, {"agentID", kAgent}}).status, 200);
    }

    // Photos can be spoiled one by one under their path, or all together under the name "photo".
    void photosOneOrAll()
    {
        server->setFault("upload/d100.png", Fault::of(FaultMode::NotJson));
        // NotJson on an image turns its content type into HTML.
        QVERIFY(get(server->port(), "/upload/d100.png").contentType.startsWith("text/html"));
        // A fault on d100.png leaves d101.png as a PNG.
        QCOMPARE(get(server->port(), "/upload/d101.png").contentType, QByteArray("image/png"));
        server->setFault("photo", Fault::of(FaultMode::NoBody));
        // The "photo" fault now reaches d101.png too, which had no fault of its own.
        QCOMPARE(get(server->port(), "/upload/d101.png").body, QByteArray());
    }

    void controlRouteSetsAndClears()
    {
        // The control route sets a fault over HTTP, naming the operation and the mode as query
        // values.
        Got set = get(server->port(), "/__control/fault?op=captcha.do&mode=json-scalar");
        QCOMPARE(set.status, 200);
        QCOMPARE(ask(server->port(), "captcha.do", {{"clientTel", kTel}, {"agentID", kAgent}}).body, QByteArray("1"));
        get(server->port(), "/__control/fault?op=login.do&mode=custom&status=500&body=%7B%22result%22%3A1%7D");
        QCOMPARE(ask(server->port(), "login.do", {{"clientTel", kTel}, {"captcha", "0"}, {"agentID", kAgent}}).body,
                 QByteArray(R"({"result":1})"));
        QCOMPARE(get(server->port(), "/__control/clear-faults").status, 200);
        QCOMPARE(ask(server->port(), "captcha.do", {{"clientTel", kTel}, {"agentID", kAgent}}).body,
                 QByteArray(R"({"result":"1"})"));
        // A mode name the server does not know is refused with 400.
        QCOMPARE(get(server->port(), "/__control/fault?op=captcha.do&mode=sideways").status, 400);
        // The control route reads codes too, and is itself in the log.
        const QJsonObject sms = get(server->port(), "/__control/sms?tel=13800000000").json().object();
        // The code returned by the control route is the same one held in the server's state.
        QCOMPARE(sms.value("code").toString(), server->state().smsCode(kTel));
        // Five control requests: three to /fault, one to /clear-faults and one to /sms; each is
        // logged under "__control".
        QCOMPARE(server->requests("__control").size(), 5);
    }
};

// Builds main() around a QCoreApplication, with no GUI, and runs every private slot as a test.
QTEST_GUILESS_MAIN(tst_Faults)
#include "tst_Faults.moc"
