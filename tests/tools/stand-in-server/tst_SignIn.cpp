// Sign-in by SMS code and the token every later request is checked against.
#include "StandInTestCase.h"
#include "WireClient.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

using namespace wire;

// Eleven digits. The codeOnlyForAPhoneNumber rows show that a ten-digit number, or one with a
// letter in it, gets no code.
static const QString kTel = QStringLiteral("13800000000");

class tst_SignIn : public StandInTestCase
{
    Q_OBJECT

    Got captcha(const QString &tel)
    {
        // The port is read on every call because init restarts the server before each test
        // function.
        return ask(server->port(), "captcha.do", {{"clientTel", tel}, {"agentID", kAgent}});
    }
    Got login(const QString &tel, const QString &code)
    {
        // The code travels under the key "captcha". The tests below read "result" as 1 for
        // success, 3 for an expired code and 4 for a wrong or already used code.
        return ask(server->port(), "login.do", {{"clientTel", tel}, {"captcha", code}, {"agentID", kAgent}});
    }

private slots:
    // Qt runs init before every test function, so each test starts on a fresh server with no codes
    // or tokens. The 60000 ms code lifetime is the figure the failedLogins rows are set against.
    void init()
    {
        OrderServerSettings s;
        s.codeLifetimeMs = 60000;
        QVERIFY(restartServer(s));
    }

    void codeThenLogin()
    {
        const Got sent = captcha(kTel);
        // Success is the text "1", never the number.
        QCOMPARE(sent.json().object().value("result"), QJsonValue("1"));
        // The code is read from the server's own state, not from the reply. The reply carries only
        // the result.
        const QString code = server->state().smsCode(kTel);
        QVERIFY(QRegularExpression("^[0-9]{4}$").match(code).hasMatch());
        QVERIFY(server->logLines().join('\n').contains(code)); // the only SMS there is

        // The token comes back in "protocol". It must be the one the server stores for the number,
        // because every later request is checked against that.
        const QJsonObject reply = login(kTel, code).json().object();
        QCOMPARE(reply.value("result").toVariant().toInt(), 1);
        QVERIFY(reply.value("protocol").isString());
        QVERIFY(!reply.value("protocol").toString().isEmpty());
        QVERIFY(reply.value("clientID").isString());
        QCOMPARE(reply.value("protocol").toString(), server->state().token(kTel));
        // A code serves once.
        QCOMPARE(login(kTel, code).json().object().value("result").toVariant().toInt(), 4);
    }

    void failedLogins_data()
    {
        // Worked rows: a wait of 60001 ms is past the 60000 ms lifetime, so the result is 3. A
        // wait of 59000 ms is still inside it, so the result is 1. A wrong code after the lifetime
        // also gets 3, not 4, so expiry is reported before the code is compared.
        QTest::addColumn<QString>("code"); // "" = the right one
        QTest::addColumn<qint64>("waitMs");
        QTest::addColumn<int>("result");
        QTest::newRow("wrong code") << "0000x" << qint64(0) << 4;
        QTest::newRow("right code, expired") << "" << qint64(60001) << 3;
        QTest::newRow("wrong code, expired") << "9" << qint64(90000) << 3;
        QTest::newRow("right code, still in time") << "" << qint64(59000) << 1;
    }
    void failedLogins()
    {
        QFETCH(QString, code);
        QFETCH(qint64, waitMs);
        QFETCH(int, result);
        captcha(kTel);
        const QString right = server->state().smsCode(kTel);
        // Moves the server's clock on by the row's wait without any real waiting.
        server->state().advanceTime(waitMs);
        // A row's wrong code is swapped for "x" if it happens to equal the code just sent. That
        // way a wrong-code row can never pass the right code by chance.
        const QString sent = code.isEmpty() ? right : (code == right ? QStringLiteral("x") : code);
        QCOMPARE(login(kTel, sent).json().object().value("result").toVariant().toInt(), result);
    }

    void loginWithoutACodeIsWrong()
    {
        // A number that never asked for a code is answered the same as a wrong code.
        QCOMPARE(login("13900000000", "1234").json().object().value("result").toVariant().toInt(), 4);
    }

    void codeOnlyForAPhoneNumber_data()
    {
        QTest::addColumn<QString>("tel");
        QTest::newRow("ten digits") << "1380000000";
        QTest::newRow("letters") << "1380000000a";
        // A phone number that is absent from a request arrives as the text "(null)". It must be
        // refused like any other malformed number.
        QTest::newRow("absent") << "(null)";
    }
    void codeOnlyForAPhoneNumber()
    {
        QFETCH(QString, tel);
        // A refusal is the text "0", and the server must store no code for the number, so smsCode
        // returns a null string.
        QCOMPARE(captcha(tel).json().object().value("result"), QJsonValue("0"));
        QVERIFY(server->state().smsCode(tel).isNull());
    }

    // Every request that carries a token is refused with its failure form when the
    // token is not the customer's latest.
    void tokenChecked_data()
    {
        // Each row names the operation, its keys in wire order and the exact body the server must
        // send when the token is bad. The refusal shapes differ between operations: a number, -1,
        // the text "0" or an empty array.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("keys"); // in wire order; values filled in below
        QTest::addColumn<QByteArray>("refusal");
        QTest::newRow("payment code") << "accountQRCode.do" << QStringList{"ver", "clientTel", "protocol", "agentID"}
                                      << QByteArray(R"({"result":0})");
        QTest::newRow("client info") << "clientInfo.do" << QStringList{"ver", "clientTel", "agentID", "protocol"}
                                     << QByteArray(R"({"result":-1})");
        QTest::newRow("name") << "saveNameInfo.do" << QStringList{"ver", "clientTel", "name", "protocol", "agentID"}
                              << QByteArray(R"({"result":0})");
        QTest::newRow("current orders") << "reservedOrderList.do"
                                        << QStringList{"ver", "clientTel", "protocol", "agentID"} << QByteArray("[]");
        QTest::newRow("order count") << "reservedOrderCount.do"
                                     << QStringList{"ver", "clientTel", "protocol", "agentID"}
                                     << QByteArray(R"({"result":0})");
        QTest::newRow("past orders") << "orderList.do" << QStringList{"ver", "clientTel", "protocol", "agentID", "page"}
                                     << QByteArray("[]");
        QTest::newRow("account") << "accountInfoDetail.do"
                                 << QStringList{"ver", "clientTel", "protocol", "agentID", "page"} << QByteArray("[]");
        QTest::newRow("invitation") << "checkInvitationCode.do"
                                    << QStringList{"ver", "clientTel", "invitationCode", "protocol", "agentID"}
                                    << QByteArray(R"({"result":"0"})");
        QTest::newRow("feedback") << "AdviceBack.do" << QStringList{"ver",           "clientName", "clientTel",
                                                                    "adviceContent", "protocol",   "agentID"}
                                  << QByteArray(R"({"result":0})");
        QTest::newRow("poll") << "getOrdersStatus.do" << QStringList{"ver", "orderIDs", "protocol"}
                              << QByteArray(R"({"result":0})");
    }
    void tokenChecked()
    {
        QFETCH(QString, operation);
        QFETCH(QStringList, keys);
        QFETCH(QByteArray, refusal);
        server->state().setValueStyle(ValueStyle::Numbers);
        // Two sign-ins give two tokens that are no longer current. The third gives the latest
        // token and the client ID used for the order below.
        const QString retired = server->state().signIn(kTel).token;
        const QString stale = server->state().signIn(kTel).token; // each sign-in retires the token before
        // Something in every list, so that a refusal cannot pass for an answer.
        const QString clientID = server->state().signIn(kTel).clientID;
        const QString latest = server->state().token(kTel);
        // Places an order with the latest token so that the order lists and counts have content.
        // An empty address and two drivers are accepted.
        ask(server->port(), "submitOrder.do",
            {{"ver", kVer},
             {"clientID", clientID},
             {"clientTel", kTel},
             {"startAddress", "文三路"},
             {"endAddress", ""},
             {"yuYueTime", "0"},
             {"driverCount", "2"},
             {"contactName", ""},
             {"contactTel", kTel},
             {"lat", "30.274099"},
             {"lon", "120.155098"},
             {"accuracy", "0"},
             {"protocol", latest},
             {"agentID", kAgent}});
        const QStringList ids = server->state().orderIDs(kTel);
        // Asking for two drivers gives two order IDs.
        QCOMPARE(ids.size(), 2);
        // Four steps take the first order to Finished, which fills the past-orders lists. The
        // second order is left where it was.
        for (int i = 0; i < 4; ++i)
            QVERIFY(server->state().advanceOrder(ids.first()));
        QCOMPARE(server->state().orderPhase(ids.first()), OrderPhase::Finished);
        // Builds the request from the row's keys. Version, number, agent and token get their real
        // values, and every other key gets "1", so only the token differs between the calls below.
        auto with = [&](const QString &token) {
            Pairs pairs;
            for (const QString &k : keys) {
                QString v = QStringLiteral("1");
                if (k == "ver")
                    v = kVer;
                else if (k == "clientTel")
                    v = kTel;
                else if (k == "agentID")
                    v = kAgent;
                else if (k == "protocol")
                    v = token;
                pairs.append({k, v});
            }
            return ask(server->port(), operation, pairs);
        };
        // Both earlier tokens, the text "(null)" and an empty token must each get HTTP 200 with
        // exactly the refusal body. A bad token is reported in the body, not in the status.
        for (const QString &bad : {retired, stale, QStringLiteral("(null)"), QStringLiteral("")}) {
            const Got got = with(bad);
            QCOMPARE(got.status, 200);
            QCOMPARE(got.json(), QJsonDocument::fromJson(refusal));
        }
        // The latest token must get something other than the refusal. Without this check, an
        // operation that always refused would pass the loop above.
        QVERIFY(with(server->state().token(kTel)).json() != QJsonDocument::fromJson(refusal));
    }

    void signedOutRequestsAreAnswered()
    {
        // The driver list is served with no number and no token. qty caps the list, so up to 6
        // entries may come back.
        const Got drivers = ask(server->port(), "driverLocation.do",
                                {{"ver", kVer},
                                 {"clientTel", "(null)"},
                                 {"lat", "30.274099"},
                                 {"lon", "120.155098"},
                                 {"qty", "6"},
                                 {"stat", "1"},
                                 {"protocol", "(null)"},
                                 {"agentID", kAgent}});
        const QJsonArray list = drivers.json().array();
        QVERIFY(!list.isEmpty());
        QVERIFY(list.size() <= 6);
        // Takes the first driver's number so the evaluation list can be asked for a driver that
        // exists.
        const QString bh = list.first().toObject().value("driverBh").toString();
        QVERIFY(!bh.isEmpty());
        // A stale token still gets the evaluation list. This operation is not among the
        // token-checked ones.
        const Got comments =
            ask(server->port(), "driverEvaluateList.do",
                {{"ver", kVer}, {"driverBh", bh}, {"page", "1"}, {"protocol", "stale"}, {"agentID", kAgent}});
        QVERIFY(comments.json().isArray());
    }
};

// Builds a main that runs the tests without a GUI application.
QTEST_GUILESS_MAIN(tst_SignIn)
#include "tst_SignIn.moc"
