// The invitation screen: the card with the code and the bonus, the code sent by text
// message, and activating someone else's code against the stand-in with every answer
// the server gives.
#include "TestWorld.h"
#include "platform/services/FakeSmsSender.h"

#include "AccountQueries.h"
#include "ScreenCapture.h"
#include "UiTestDriver.h"
#include "core/LogCapture.h"

#include "config/FlatUI.h"
#include "config/Settings.h"
#include "net/DriverAPI.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/core/Font.h"
#include "platform/ui/dialogs/AlertView.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/navigation/BarButtonItem.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/navigation/Window.h"
#include "platform/ui/text/TextField.h"
#include "service/InvitationCodeLabel.h"
#include "service/InvitationView.h"
#include "service/InvitationViewController.h"
#include "service/ServiceReplies.h"
#include "ui/OrderView.h"
#include "ui/Utils.h"

#include <QFontMetricsF>
#include <QPointer>
#include <QtTest>

#include <memory>

namespace {
using TestFixtures::kTel;
const QString kFriend = QStringLiteral("13900000000");
const QString kThird = QStringLiteral("13700000000");
} // namespace

class TestInvitationViewController : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestWorld> m_world;
    StandInFixture *m_standIn = nullptr;
    // Shared with SmsSender as its default sender, so the screen's text messages land in its sent
    // list and its canSend flag decides whether the device appears able to send.
    std::shared_ptr<FakeSmsSender> m_sender;
    // QPointer fields turn null if the objects they watch are deleted.
    QPointer<NavigationController> m_nav;
    QPointer<InvitationViewController> m_screen;

    void useSession(const QString &tel)
    {
        DriverAPI::sharedInstance().setDClientTel(tel);
        DriverAPI::sharedInstance().setDProcotol(m_standIn->state().token(tel));
    }
    // Shows a navigation controller with a plain root, then pushes the invitation screen with the
    // code and bonus set before the push; settle lets the push animation finish before the caller
    // inspects the screen.
    void show(const QString &code, int money)
    {
        m_nav = new NavigationController(new ViewController());
        UiTestDriver::showRoot(m_nav);
        m_screen = new InvitationViewController();
        m_screen->initCode_WithMoney(code, money);
        m_screen->setHidesBottomBarWhenPushed(true);
        m_nav->pushViewController_animated(m_screen, true);
        UiTestDriver::settle();
    }
    // The card is the table's header for section 0; qobject_cast yields null if that header is
    // some other view, which the card test checks with QVERIFY.
    InvitationView *card() const
    {
        return qobject_cast<InvitationView *>(m_screen->iTableView()->headerViewForSection(0));
    }
    // Types the code into the entry alert and taps "确定"; the answer's alert title.
    QString activate(const QString &code)
    {
        // Counts this endpoint's earlier requests so the wait below is satisfied only by the
        // request this tap sends, not by one from an earlier activation.
        const int before = m_standIn->requests(QStringLiteral("checkInvitationCode.do")).size();
        // Row 1 of section 0 is the "激活邀请码" row.
        UiTestDriver::tapRow(m_screen->iTableView(), IndexPath::indexPathForRow_inSection(1, 0));
        AlertView *entry = UiTestDriver::topAlert();
        // Each failure step returns a short description in place of the title, so the caller's
        // QCOMPARE prints where the flow stopped.
        if (!entry || entry->title() != QStringLiteral("请输入邀请码"))
            return QStringLiteral("no entry alert");
        entry->textFieldAtIndex(0)->setText(code);
        // Button 1 is "确定"; button 0 is "取消".
        UiTestDriver::tapAlertButton(entry, 1);
        if (!m_standIn->waitForRequests(QStringLiteral("checkInvitationCode.do"), before + 1))
            return QStringLiteral("no request");
        // The code goes out as typed, under the live session's phone number and token.
        DriverAPI &api = DriverAPI::sharedInstance();
        // Compared as one string, so field order matters too; for example, the code " NO SUCH " is
        // expected with its spaces kept, between the session's phone number and its token.
        const QString expected = QStringLiteral("ver=3.150000&clientTel=%1&invitationCode=%2&protocol=%3&agentID=%4")
                                     .arg(api.dClientTel(), code, api.dProcotol(), AgentID);
        const QString sent = AccountQueries::sent(*m_standIn, QStringLiteral("checkInvitationCode.do"));
        if (sent != expected)
            return QStringLiteral("sent %1").arg(sent);
        // The answer alert may arrive after the request is recorded, so this polls for up to 5
        // seconds.
        if (!QTest::qWaitFor([] { return UiTestDriver::topAlert() != nullptr; }, 5000))
            return QStringLiteral("no answer");
        AlertView *answer = UiTestDriver::topAlert();
        const QString title = answer->title();
        // Each answer alert is expected to carry exactly one "关闭" button.
        if (answer->numberOfButtons() != 1 || answer->buttonTitleAtIndex(0) != QStringLiteral("关闭"))
            return QStringLiteral("wrong buttons");
        // Closing the answer leaves no alert on top, so the next activate call finds the entry
        // alert as the top one.
        UiTestDriver::tapAlertButton(answer, 0);
        return title;
    }

private slots:
    void init()
    {
        OrderServerSettings settings;
        // With one invitee per code, a code activated once is used up; that is how the kThird
        // session gets the "多次被邀请" answer in activationAnswersEveryResult.
        settings.inviteesPerCode = 1;
        m_world = std::make_unique<TestWorld>(TestWorld::StandIn, settings);
        m_standIn = &m_world->standIn();
        QVERIFY(m_world->isReady());
        m_sender = std::make_shared<FakeSmsSender>();
        SmsSender::setDefaultSenderForTesting(m_sender);
    }
    // The test sender is removed before the world is destroyed, leaving m_standIn dangling until
    // the next init sets it again.
    void cleanup()
    {
        SmsSender::setDefaultSenderForTesting(nullptr);
        m_world.reset();
    }

    void theCardShowsTheCodeAndTheBonus()
    {
        show(QStringLiteral("AB12CD"), 10);
        QCOMPARE(m_screen->title(), QStringLiteral("邀请码"));
        QCOMPARE(m_screen->iTableView()->numberOfRowsInSection(0), 2);
        // The card header is 200 points tall and sits above the two rows.
        QCOMPARE(m_screen->iTableView()->rectForHeaderInSection(0).height(), 200.0);
        InvitationView *view = card();
        QVERIFY(view);
        QCOMPARE(view->iCodeNumber(), QStringLiteral("AB12CD"));
        // The build words the service without the slogan.
        QCOMPARE(view->textLabel()->text(), QStringLiteral("将本卡分享给您的好友, 即可获取10元优惠."));
        QCOMPARE(view->textLabel()->frame(), QRectF(130, 40, 150, 80));
        QCOMPARE(view->textLabel()->textColor(), FlatUI::customInvitationTextColor());

        const InvitationCodeLabel *line = view->codeLabel();
        QCOMPARE(line->frame(), QRectF(130, 120, 120, 30));
        // The code line is drawn in two parts: a black 15-point lead and the code in bold 18
        // points with the code colour, with a leading space in the second part.
        QCOMPARE(line->lead().text, QStringLiteral("邀请码:"));
        QCOMPARE(line->lead().color, QColor(Qt::black));
        QCOMPARE(Font::pointSize(line->lead().font), 15.0);
        QCOMPARE(line->rest().text, QStringLiteral(" AB12CD"));
        QCOMPARE(line->rest().color, FlatUI::customInvitationCodeColor());
        QVERIFY(line->rest().font.bold());
        QCOMPARE(Font::pointSize(line->rest().font), 18.0);

        const QList<TableViewCell *> cells = m_screen->iTableView()->visibleCells();
        QCOMPARE(cells.size(), 2);
        // Both row titles start with a tab, which moves the text clear of the icon.
        QCOMPARE(cells.at(0)->textLabel()->text(), QStringLiteral("\t发送邀请码给好友"));
        QCOMPARE(cells.at(1)->textLabel()->text(), QStringLiteral("\t激活邀请码"));
        // The first row's icon is the subview with tag 2001.
        QCOMPARE(cells.at(0)->viewWithTag(2001)->frame(), QRectF(10, 10, 25, 25));
        for (TableViewCell *cell : cells)
            QVERIFY(qobject_cast<OrderView *>(cell->backgroundView()));
        ScreenCapture::capture(m_screen, QStringLiteral("invitation"));
    }

    // The code line's width is 120 points; the first check measures lead and rest with the fonts
    // actually shown and expects them to fit.
    void aLongCodeShrinksToShowWhole()
    {
        show(QStringLiteral("AB12CD"), 10);
        const InvitationCodeLabel *shortLine = card()->codeLabel();
        const double fitted = QFontMetricsF(shortLine->leadFontShown()).horizontalAdvance(shortLine->lead().text)
                              + QFontMetricsF(shortLine->restFontShown()).horizontalAdvance(shortLine->rest().text);
        QVERIFY2(fitted <= 120, qPrintable(QString::number(fitted)));
        // A twelve-character code cannot fit at 18, so the shown font for the code shrinks,
        // staying at 9 or above, while the text itself stays whole.
        InvitationView wide(QRectF(0, 20, 310, 160), QStringLiteral("VRLTABCDEFGH"), 10);
        const InvitationCodeLabel *line = wide.codeLabel();
        QVERIFY(line->restFontShown().pixelSize() < 18);
        QVERIFY(line->restFontShown().pixelSize() >= 9);
        QCOMPARE(line->rest().text, QStringLiteral(" VRLTABCDEFGH")); // the text itself is whole
    }

    // With an empty code the label keeps "邀请码: " with its trailing space, and the message leaves
    // the code out, with no "(null)" written in its place.
    void aMissingCodeShowsAndSendsNothingInItsPlace()
    {
        show(QString(), 10);
        QCOMPARE(card()->codeLabel()->text(), QStringLiteral("邀请码: "));
        QCOMPARE(m_screen->messageBody(),
                 Utils::getShareMessageModelWithInvitationCode(QString())
                     + QStringLiteral(", 使用时填写我的邀请码:, 我还可以获得10元赠送金额哦。"));
        QVERIFY(!m_screen->messageBody().contains(QStringLiteral("(null)")));
    }

    // First the sender reports no text message capability, which must show a failure alert and
    // present no composer; then the same tap opens a composer with the code and bonus in its body.
    void theCodeGoesOutByTextMessage()
    {
        LogCapture log;
        show(QStringLiteral("AB12CD"), 10);
        m_sender->canSend = false;
        UiTestDriver::tapRow(m_screen->iTableView(), IndexPath::indexPathForRow_inSection(0, 0));
        AlertView *alert = UiTestDriver::topAlert();
        QVERIFY(alert);
        QCOMPARE(alert->title(), QStringLiteral("失败"));
        QCOMPARE(alert->message(), QStringLiteral("设备没有短信功能"));
        QCOMPARE(alert->buttonTitleAtIndex(0), QStringLiteral("完成"));
        UiTestDriver::tapAlertButton(alert, 0);
        QVERIFY(!m_screen->presentedViewController());

        m_sender->canSend = true;
        UiTestDriver::tapRow(m_screen->iTableView(), IndexPath::indexPathForRow_inSection(0, 0));
        UiTestDriver::settle();
        auto *composer = qobject_cast<MessageComposeViewController *>(m_screen->presentedViewController());
        QVERIFY(composer);
        // The body is the shared message for the code followed by a sentence naming the code and
        // the 10 yuan bonus.
        const QString body = Utils::getShareMessageModelWithInvitationCode(QStringLiteral("AB12CD"))
                             + QStringLiteral(", 使用时填写我的邀请码:AB12CD, 我还可以获得10元赠送金额哦。");
        QCOMPARE(composer->body(), body);
        UiTestDriver::typeText(composer->recipientsField(), kFriend);
        composer->sendItem()->trigger();
        // The send result is handled on the main queue and the composer then closes with an
        // animation, so both are drained before the sender's record is checked.
        UiTestDriver::waitForMainQueue();
        UiTestDriver::settle();
        QCOMPARE(m_sender->sent.size(), 1);
        QCOMPARE(m_sender->sent.first().body, body);
        QCOMPARE(m_sender->sent.first().recipients, QStringList{kFriend});
        QVERIFY(!m_screen->presentedViewController());
        QVERIFY(log.lines().contains(QStringLiteral("Result: SMS sent")));
    }

    // Three numbers are signed in: kFriend activates, kTel owns the code being activated, and
    // kThird tries the same code after it is used up.
    void activationAnswersEveryResult()
    {
        m_standIn->signIn(kTel);
        m_standIn->signIn(kFriend);
        m_standIn->signIn(kThird);
        // Each signed-in number has its own code; ownCode is the session's own code, friendsCode
        // belongs to kTel.
        const QString ownCode = m_standIn->state().invitationCode(kFriend);
        const QString friendsCode = m_standIn->state().invitationCode(kTel);
        useSession(kFriend);
        show(ownCode, 10);

        // In order: the session's own code, an unknown code, kTel's code once with success, then
        // the same code again for the same user.
        QCOMPARE(activate(ownCode), QStringLiteral("温馨提醒：不能输入自己的邀请码。"));
        QCOMPARE(activate(QStringLiteral(" NO SUCH ")), QStringLiteral("温馨提醒：激活了错误的邀请码。"));
        QCOMPARE(activate(friendsCode), QStringLiteral("温馨提醒：激活成功"));
        QCOMPARE(activate(friendsCode), QStringLiteral("温馨提醒：当前用户已经激活过。"));
        // Four activations so far, one query each.
        QCOMPARE(m_standIn->queries(QStringLiteral("checkInvitationCode.do")).size(), 4);

        // The code's owner has had as many friends as the server allows.
        useSession(kThird);
        QCOMPARE(activate(friendsCode), QStringLiteral("温馨提醒：该邀请码拥有者已经多次被邀请，请另选邀请人。"));
        m_standIn->state().setInvitationsOpen(false);
        QCOMPARE(activate(friendsCode), QStringLiteral("温馨提醒：激活邀请码功能未开启"));

        // Without a valid session the server refuses.
        DriverAPI::sharedInstance().setDProcotol(QStringLiteral("stale"));
        // The titles of the last three answers differ only in their final stop: an ASCII period
        // for a refused session and for a body that is not JSON, a full-width stop for JSON of the
        // wrong shape.
        QCOMPARE(activate(friendsCode), QStringLiteral("温馨提醒：激活失败."));
        m_standIn->setFault(QStringLiteral("checkInvitationCode.do"), FaultMode::NotJson);
        QCOMPARE(activate(friendsCode), QStringLiteral("温馨提醒：激活失败."));
        m_standIn->setFault(QStringLiteral("checkInvitationCode.do"), FaultMode::WrongShape);
        QCOMPARE(activate(friendsCode), QStringLiteral("温馨提醒：激活失败。"));
    }

    // The table pins ServiceReplies' mapping directly: a result matches whether it comes as a
    // number or as text, while a fraction, text with blanks, an unknown value, a missing result or
    // a non-object falls to the full-width "激活失败。" title.
    void resultTitles_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("title");
        QTest::newRow("1 as a number") << QByteArray(R"({"result":1})") << QStringLiteral("温馨提醒：激活成功");
        QTest::newRow("13 as text") << QByteArray(R"({"result":"13"})")
                                    << QStringLiteral("温馨提醒：该邀请码拥有者已经多次被邀请，请另选邀请人。");
        QTest::newRow("0") << QByteArray(R"({"result":0})") << QStringLiteral("温馨提醒：激活失败.");
        QTest::newRow("no result") << QByteArray("{}") << QStringLiteral("温馨提醒：激活失败。");
        QTest::newRow("unknown") << QByteArray(R"({"result":"16"})") << QStringLiteral("温馨提醒：激活失败。");
        QTest::newRow("a fraction") << QByteArray(R"({"result":1.5})") << QStringLiteral("温馨提醒：激活失败。");
        QTest::newRow("text with blanks") << QByteArray(R"({"result":" 1"})") << QStringLiteral("温馨提醒：激活失败。");
        QTest::newRow("an array") << QByteArray("[1]") << QStringLiteral("温馨提醒：激活失败。");
    }
    void resultTitles()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, title);
        QCOMPARE(ServiceReplies::activationResultTitle(QJsonDocument::fromJson(reply)), title);
    }

    // Confirming with an empty field brings the same entry alert back instead of sending;
    // cancelling it then closes it with no request sent.
    void anEmptyCodeAsksAgainAndCancelAsksNothing()
    {
        show(QStringLiteral("AB12CD"), 10);
        UiTestDriver::tapRow(m_screen->iTableView(), IndexPath::indexPathForRow_inSection(1, 0));
        AlertView *entry = UiTestDriver::topAlert();
        QVERIFY(entry);
        QCOMPARE(entry->alertViewStyle(), AlertViewStyle::PlainTextInput);
        QCOMPARE(entry->buttonTitleAtIndex(0), QStringLiteral("取消"));
        QCOMPARE(entry->buttonTitleAtIndex(1), QStringLiteral("确定"));
        ScreenCapture::capture(m_screen, QStringLiteral("invitation-entry"));
        UiTestDriver::tapAlertButton(entry, 1);
        AlertView *again = UiTestDriver::topAlert();
        QVERIFY(again);
        QCOMPARE(again->title(), QStringLiteral("请输入邀请码"));
        UiTestDriver::tapAlertButton(again, 0);
        UiTestDriver::waitForMainQueue();
        QVERIFY(!UiTestDriver::topAlert());
        QVERIFY(m_standIn->requests(QStringLiteral("checkInvitationCode.do")).isEmpty());
    }
};

VEROLT_UI_TEST_MAIN(TestInvitationViewController)
#include "tst_InvitationViewController.moc"
