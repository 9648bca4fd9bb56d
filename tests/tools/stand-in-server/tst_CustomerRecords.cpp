// What the stand-in keeps per customer besides orders: profile, payment password and
// code, invitation codes, feedback with the operator's answers, account movements.
#include "StandInTestCase.h"
#include "WireClient.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace wire;

// Two signed-in customers, so records leaking from one to the other would show, and so invitations
// have someone to pass between.
static const QString kTel = QStringLiteral("13800000000");
static const QString kFriend = QStringLiteral("13900000000");

// Every slot starts from a freshly restarted server (see init), with both customers signed in and
// nothing else stored.
class tst_CustomerRecords : public StandInTestCase
{
    Q_OBJECT

    Got asCustomer(const QString &tel, const QString &op, Pairs pairs)
    {
        // The token and phone go where the form puts them.
        for (auto &p : pairs) {
            // The pairs are taken by value, so filling the empty placeholders changes only this
            // copy. The keys keep the order each caller lists them in, which is the order the
            // operation's form expects.
            if (p.first == "protocol")
                p.second = server->state().token(tel);
            if (p.first == "clientTel")
                p.second = tel;
        }
        // Sent on the default service path, with each value percent-escaped.
        return ask(server->port(), op, pairs);
    }
    // The result comes back as text, and the tests compare it with codes such as "1" or "14". A
    // reply without a string result gives an empty string, which matches no expected code.
    QString activate(const QString &tel, const QString &code)
    {
        return asCustomer(
                   tel, "checkInvitationCode.do",
                   {{"ver", kVer}, {"clientTel", ""}, {"invitationCode", code}, {"protocol", ""}, {"agentID", kAgent}})
            .json()
            .object()
            .value("result")
            .toString();
    }
    QJsonArray feedback(const QString &tel)
    {
        return asCustomer(tel, "AdviceBackList.do",
                          {{"ver", kVer}, {"clientTel", ""}, {"protocol", ""}, {"agentID", kAgent}})
            .json()
            .array();
    }

private slots:
    void init()
    {
        // Called before every test function and before every data row, so no row sees another
        // row's profile, password or feedback.
        QVERIFY(restartServer());
        server->state().signIn(kTel);
        server->state().signIn(kFriend);
    }

    void profileValues_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("result");
        // The rows pin the accepted forms: a name with blanks is kept but an empty one is refused,
        // only "男" and "女" are accepted as sex, and a password must be exactly six digits.
        QTest::newRow("a name with blanks") << "saveNameInfo.do"
                                            << "name"
                                            << " 张 三 " << 1;
        QTest::newRow("an empty name") << "saveNameInfo.do"
                                       << "name"
                                       << "" << 0;
        QTest::newRow("male") << "saveSexInfo.do"
                              << "sex"
                              << "男" << 1;
        QTest::newRow("female") << "saveSexInfo.do"
                                << "sex"
                                << "女" << 1;
        QTest::newRow("neither") << "saveSexInfo.do"
                                 << "sex"
                                 << "M" << 0;
        QTest::newRow("six digits") << "savePasswordInfo.do"
                                    << "password"
                                    << "000000" << 1;
        QTest::newRow("five digits") << "savePasswordInfo.do"
                                     << "password"
                                     << "12345" << 0;
        QTest::newRow("six, not all digits") << "savePasswordInfo.do"
                                             << "password"
                                             << "12345a" << 0;
    }
    void profileValues()
    {
        QFETCH(QString, operation);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(int, result);
        const Got got = asCustomer(
            kTel, operation, {{"ver", kVer}, {"clientTel", ""}, {key, value}, {"protocol", ""}, {"agentID", kAgent}});
        // Going through a variant accepts the result whether it is sent as a number or as a
        // string.
        QCOMPARE(got.json().object().value("result").toVariant().toInt(), result);
        // A refused password must leave none stored, which the restart in init makes observable
        // row by row.
        if (operation == "savePasswordInfo.do")
            QCOMPARE(server->state().paymentPassword(kTel), result ? value : QString());
    }

    void profileComesBackAtTheNextSignIn()
    {
        // The profile is set in state directly, then must appear in the login reply. captcha.do
        // issues the SMS code that login.do needs, read from the state.
        server->state().setProfile(kTel, "李四", "女");
        asCustomer(kTel, "captcha.do", {{"clientTel", ""}, {"agentID", kAgent}});
        const QJsonObject login =
            ask(server->port(), "login.do",
                {{"clientTel", kTel}, {"captcha", server->state().smsCode(kTel)}, {"agentID", kAgent}})
                .json()
                .object();
        QCOMPARE(login.value("name"), QJsonValue("李四"));
        QCOMPARE(login.value("sex"), QJsonValue("女"));
        const QJsonObject info =
            asCustomer(kTel, "clientInfo.do", {{"ver", kVer}, {"clientTel", ""}, {"agentID", kAgent}, {"protocol", ""}})
                .json()
                .object();
        // The stored "女" is reported as 0 by clientInfo.do, and its clientID matches the one login
        // gave.
        QCOMPARE(info.value("sex").toVariant().toInt(), 0);
        QCOMPARE(info.value("clientID"), login.value("clientID"));
    }

    void aNewCustomerHasNoNameYet()
    {
        // A phone never signed in through the state. Logging it in creates the customer, whose
        // login reply leaves name and sex out entirely rather than sending them empty.
        asCustomer("13700000000", "captcha.do", {{"clientTel", ""}, {"agentID", kAgent}});
        const QJsonObject login = ask(server->port(), "login.do",
                                      {{"clientTel", "13700000000"},
                                       {"captcha", server->state().smsCode("13700000000")},
                                       {"agentID", kAgent}})
                                      .json()
                                      .object();
        QVERIFY(!login.contains("name"));
        QVERIFY(!login.contains("sex"));
    }

    void paymentCodeIsNewEachTime()
    {
        // The same version value the client sends for this operation. Each call must give a code
        // containing the phone, and the two codes must differ.
        auto code = [&] {
            return asCustomer(kTel, "accountQRCode.do",
                              {{"ver", "0.000000"}, {"clientTel", ""}, {"protocol", ""}, {"agentID", kAgent}})
                .json()
                .object()
                .value("dimensionalCode")
                .toString();
        };
        const QString first = code();
        QVERIFY(first.contains(kTel));
        QVERIFY(first != code());
    }

    void invitations()
    {
        const QString mine = server->state().invitationCode(kTel);
        const QString theirs = server->state().invitationCode(kFriend);
        QCOMPARE(mine.size(), 6);
        QCOMPARE(activate(kTel, mine), QString("14"));
        QCOMPARE(activate(kTel, "NOSUCH"), QString("15"));
        QCOMPARE(activate(kTel, theirs.toLower()), QString("1"));
        QCOMPARE(activate(kTel, theirs), QString("12"));
        // Both sides get the bonus.
        for (const QString &tel : {kTel, kFriend}) {
            // Page 1 lists the newest movement first, so for both the inviter and the invitee it
            // must be the invitation bonus of 60.00.
            const QJsonObject last =
                asCustomer(tel, "accountInfoDetail.do",
                           {{"ver", kVer}, {"clientTel", ""}, {"protocol", ""}, {"agentID", kAgent}, {"page", "1"}})
                    .json()
                    .array()
                    .first()
                    .toObject();
            QCOMPARE(last.value("type"), QJsonValue("邀请奖励"));
            QCOMPARE(last.value("cash"), QJsonValue("60.00"));
        }
        // A code invites a few friends at most.
        for (int i = 0; i < 4; ++i) {
            const QString tel = QStringLiteral("1360000000%1").arg(i);
            server->state().signIn(tel);
            QCOMPARE(activate(tel, theirs), QString("1"));
        }
        server->state().signIn("13500000000");
        QCOMPARE(activate("13500000000", theirs), QString("13"));
        // Once invitations are closed, even the customer's own unused code is answered with 11,
        // and getInvitationCode.do returns result 0.
        server->state().setInvitationsOpen(false);
        QCOMPARE(activate("13500000000", mine), QString("11"));
        const QJsonObject closed = asCustomer(kTel, "getInvitationCode.do",
                                              {{"ver", kVer}, {"clientTel", ""}, {"protocol", ""}, {"agentID", kAgent}})
                                       .json()
                                       .object();
        QCOMPARE(closed.value("result").toVariant().toInt(), 0);
    }

    void feedbackAndItsAnswers()
    {
        // The client sends "(null)" as the name when it has none. Both entries must still be
        // accepted.
        for (const QString &text : {QStringLiteral("第一条"), QStringLiteral("第二条")})
            QCOMPARE(asCustomer(kTel, "AdviceBack.do",
                                {{"ver", kVer},
                                 {"clientName", "(null)"},
                                 {"clientTel", ""},
                                 {"adviceContent", text},
                                 {"protocol", ""},
                                 {"agentID", kAgent}})
                         .json()
                         .object()
                         .value("result")
                         .toVariant()
                         .toInt(),
                     1);
        QJsonArray list = feedback(kTel);
        QCOMPARE(list.size(), 2);
        // Before any answer, the newest entry shows the status "已提交" and an empty response.
        QCOMPARE(list.at(0).toObject().value("content"), QJsonValue("第二条")); // newest first
        QCOMPARE(list.at(0).toObject().value("status"), QJsonValue("已提交"));
        QCOMPARE(list.at(0).toObject().value("response"), QJsonValue(""));
        // The answer goes to the older entry, at index 1, whose status then changes. The other
        // customer's list stays empty.
        QVERIFY(server->state().answerFeedback(kTel, "已处理，谢谢"));
        list = feedback(kTel);
        QCOMPARE(list.at(1).toObject().value("response"), QJsonValue("已处理，谢谢")); // the oldest first
        QVERIFY(list.at(1).toObject().value("status") != QJsonValue("已提交"));
        QCOMPARE(feedback(kFriend).size(), 0);
    }

    // A signed-out customer sends neither phone nor token (or the client's "(null)" for
    // both) and is heard; whoever gives a phone must give its token.
    void feedbackWithoutASession_data()
    {
        QTest::addColumn<QString>("tel");
        QTest::addColumn<QString>("token"); // "<latest>": the phone's valid token
        QTest::addColumn<bool>("anonymous");
        QTest::addColumn<int>("result");
        QTest::newRow("empty phone and token") << ""
                                               << "" << true << 1;
        QTest::newRow("absent phone and token") << "(null)"
                                                << "(null)" << true << 1;
        QTest::newRow("phone without a token") << kTel << "" << false << 0;
        QTest::newRow("phone with a wrong token") << kTel << "stale" << false << 0;
        QTest::newRow("a token without a phone") << ""
                                                 << "<latest>" << false << 0;
        QTest::newRow("phone and its token") << kTel << "<latest>" << false << 1;
    }
    void feedbackWithoutASession()
    {
        QFETCH(QString, tel);
        QFETCH(QString, token);
        QFETCH(bool, anonymous);
        QFETCH(int, result);
        // "<latest>" is replaced with kTel's current token, which exists because init signed kTel
        // in.
        if (token == "<latest>")
            token = server->state().token(kTel);
        // Sent with ask, not asCustomer, so the row's phone and token go out exactly as given.
        const Got got = ask(server->port(), "AdviceBack.do",
                            {{"ver", kVer},
                             {"clientName", ""},
                             {"clientTel", tel},
                             {"adviceContent", "夜里叫车很方便"},
                             {"protocol", token},
                             {"agentID", kAgent}});
        QCOMPARE(got.json().object().value("result").toVariant().toInt(), result);
        // Anonymous entries go to a separate list in the state. The customer's own list gains one
        // only when the phone and its token were both accepted: the row "phone and its token"
        // expects 1 there, and "phone with a wrong token" expects 0.
        QCOMPARE(server->state().anonymousFeedback(), anonymous ? QStringList{"夜里叫车很方便"} : QStringList());
        QCOMPARE(feedback(kTel).size(), !anonymous && result == 1 ? 1 : 0);
    }

    // A separate server with its own settings, so the operator's answer is due 30000 ms after the
    // feedback arrives. advanceTime moves the state's time, so the answer appears without any real
    // waiting.
    void feedbackAnsweredInTime()
    {
        OrderServerSettings s;
        s.feedbackAnswerMs = 30000;
        StandInServer timed(s);
        QVERIFY(timed.start());
        const QString token = timed.state().signIn(kTel).token;
        ask(timed.port(), "AdviceBack.do",
            {{"ver", kVer},
             {"clientName", "张三"},
             {"clientTel", kTel},
             {"adviceContent", "建议"},
             {"protocol", token},
             {"agentID", kAgent}});
        auto response = [&] {
            return ask(timed.port(), "AdviceBackList.do",
                       {{"ver", kVer}, {"clientTel", kTel}, {"protocol", token}, {"agentID", kAgent}})
                .json()
                .array()
                .first()
                .toObject()
                .value("response")
                .toString();
        };
        QVERIFY(response().isEmpty());
        timed.state().advanceTime(30000);
        QVERIFY(!response().isEmpty());
    }

    void accountPages()
    {
        OrderServerSettings s;
        s.inviteesPerCode = 20;
        // Twenty invitees per code lets one code take all ten friends. Restarting replaces the
        // server that init set up, so kTel must be signed in again.
        QVERIFY(restartServer(s));
        server->state().signIn(kTel);
        // The welcome gift and ten invitation bonuses: eleven movements, two pages.
        for (int i = 0; i < 10; ++i) {
            // The index is padded to two digits, so i = 3 gives 13600000003 and the ten phones
            // stay eleven digits long.
            const QString tel = QStringLiteral("136000000%1").arg(i, 2, 10, QLatin1Char('0'));
            server->state().signIn(tel);
            QCOMPARE(activate(tel, server->state().invitationCode(kTel)), QString("1"));
        }
        auto page = [&](int n) {
            return asCustomer(kTel, "accountInfoDetail.do",
                              {{"ver", kVer},
                               {"clientTel", ""},
                               {"protocol", ""},
                               {"agentID", kAgent},
                               {"page", QString::number(n)}})
                .json()
                .array();
        };
        // Eleven movements at ten a page: page 1 holds ten, page 2 holds the oldest one (the
        // welcome gift), and page 3 is empty.
        QCOMPARE(page(1).size(), 10);
        QCOMPARE(page(1).first().toObject().value("cash"), QJsonValue("150.00")); // newest first
        QCOMPARE(page(2).size(), 1);
        QCOMPARE(page(2).first().toObject().value("type"), QJsonValue("新用户赠送"));
        QCOMPARE(page(3).size(), 0);
    }
};

QTEST_GUILESS_MAIN(tst_CustomerRecords)
#include "tst_CustomerRecords.moc"
