// The More tab against the stand-in order server: the menu with and without the
// invitation row as the server answers, the screens its rows open, and sharing to the
// messaging app and by text message.
#include "TestWorld.h"
#include "platform/services/FakeSmsSender.h"

#include "AccountQueries.h"
#include "ScreenCapture.h"
#include "UiTestDriver.h"
#include "core/LogCapture.h"

#include "account/UserCenterViewController.h"
#include "config/Settings.h"
#include "net/DriverAPI.h"
#include "net/HtmlObject.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/MessagingSdk.h"
#include "platform/services/ShareSheet.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/dialogs/AlertView.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/navigation/BarButtonItem.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/navigation/NavigationItem.h"
#include "platform/ui/navigation/TabBarController.h"
#include "platform/ui/navigation/TabBarItem.h"
#include "platform/ui/navigation/Window.h"
#include "platform/ui/text/TextField.h"
#include "service/AboutViewController.h"
#include "service/InvitationViewController.h"
#include "service/MoreViewController.h"
#include "service/OpinionViewController.h"
#include "ui/HtmlViewController.h"
#include "ui/Utils.h"

#include <QPointer>
#include <QtTest>

#include <memory>

namespace {
using TestFixtures::kTel;
// The menu while signed out, or while signed in without a granted code; kInvitationMenu adds "邀请码"
// at index 2 and shifts the rows below it down by one.
const QStringList kSignedOutMenu = {QStringLiteral("个人中心"), QStringLiteral("分享"),     QStringLiteral("收费标准"),
                                    QStringLiteral("服务条款"), QStringLiteral("意见反馈"), QStringLiteral("关于")};
const QStringList kInvitationMenu = {QStringLiteral("个人中心"), QStringLiteral("分享"),     QStringLiteral("邀请码"),
                                     QStringLiteral("收费标准"), QStringLiteral("服务条款"), QStringLiteral("意见反馈"),
                                     QStringLiteral("关于")};
} // namespace

// Needed so MessagingScene can be a QTest data column and read back with QFETCH.
Q_DECLARE_METATYPE(MessagingScene)

class TestMoreViewController : public QObject
{
    Q_OBJECT

private:
    // As in the invitation test, m_standIn points into m_world and is valid only until cleanup
    // resets it.
    std::unique_ptr<TestWorld> m_world;
    StandInFixture *m_standIn = nullptr;
    std::shared_ptr<FakeSmsSender> m_sender;
    QPointer<TabBarController> m_tabs;
    QPointer<NavigationController> m_nav;
    QPointer<MoreViewController> m_more;

    // Signs kTel in on the world and returns the token, which the request check in
    // aGrantedCodeAddsTheInvitationRow expects in the protocol field.
    QString signIn() { return m_world->signIn().token; }
    // The tab shell with a first tab and the More tab, the More tab selected.
    void showTab()
    {
        m_more = new MoreViewController();
        m_nav = new NavigationController(m_more);
        m_tabs = new TabBarController();
        m_tabs->setViewControllers({new NavigationController(new ViewController()), m_nav});
        UiTestDriver::showRoot(m_tabs);
        // Tab 1 is the More tab; tapTab's result is checked so a missing tab fails here.
        QVERIFY(UiTestDriver::tapTab(m_tabs, 1));
        UiTestDriver::settle();
        // An appearance while signed in starts an invitation request, so this waits until it is
        // answered and the menu has settled.
        waitForInvitationAnswer();
    }
    // Leaving to tab 0 and back makes the More screen appear again, which starts another
    // invitation request; passing false lets a test look at the menu while that request is still
    // open.
    void showAgain(bool waitForAnswer = true)
    {
        QVERIFY(UiTestDriver::tapTab(m_tabs, 0));
        QVERIFY(UiTestDriver::tapTab(m_tabs, 1));
        UiTestDriver::settle();
        if (waitForAnswer)
            waitForInvitationAnswer();
    }
    // The reply is handled on the main queue, so each poll drains it before asking whether the
    // screen is still waiting; the wait gives up after 10 seconds.
    void waitForInvitationAnswer()
    {
        QVERIFY(QTest::qWaitFor(
            [this] {
                UiTestDriver::waitForMainQueue();
                return !m_more->isAskingForInvitationCode();
            },
            10000));
    }
    int invitationRequests() const { return m_standIn->requests(QStringLiteral("getInvitationCode.do")).size(); }
    // Finds the row by its title in the current menu, so the same call works whether or not the
    // invitation row has shifted the rows below it.
    void tapRow(const QString &title)
    {
        const int row = m_more->mArray().indexOf(title);
        QVERIFY2(row >= 0, qPrintable(title));
        QVERIFY(UiTestDriver::tapRow(m_more->mTableView(), IndexPath::indexPathForRow_inSection(row, 0)));
        UiTestDriver::settle();
    }
    // Returns the most recently shown share sheet, or null if none is visible.
    ShareSheet *openShareSheet()
    {
        tapRow(QStringLiteral("分享"));
        const QList<ShareSheet *> sheets = ShareSheet::visibleShareSheets();
        return sheets.isEmpty() ? nullptr : sheets.last();
    }
    // Target indexes as the tests use them: 0 the chat, 1 the timeline, 2 text message, 3 close.
    void tapShareTarget(int index)
    {
        ShareSheet *sheet = openShareSheet();
        QVERIFY(sheet);
        QCOMPARE(sheet->title(), QStringLiteral("分享给好友"));
        QVERIFY(UiTestDriver::tap(sheet, sheet->rectForButtonAtIndex(index).center()));
        UiTestDriver::settle();
    }
    void expectFailureAlert(const QString &message)
    {
        AlertView *alert = UiTestDriver::topAlert();
        QVERIFY(alert);
        QCOMPARE(alert->title(), QStringLiteral("失败"));
        QCOMPARE(alert->message(), message);
        QCOMPARE(alert->numberOfButtons(), 1);
        QCOMPARE(alert->buttonTitleAtIndex(0), QStringLiteral("完成"));
        QVERIFY(UiTestDriver::tapAlertButton(alert, 0));
    }

private slots:
    // Each test starts with the messaging SDK reset and registered with no messaging app attached,
    // so the first share to it is refused.
    void init()
    {
        m_world = std::make_unique<TestWorld>(TestWorld::StandIn);
        m_standIn = &m_world->standIn();
        QVERIFY(m_world->isReady());
        m_sender = std::make_shared<FakeSmsSender>();
        SmsSender::setDefaultSenderForTesting(m_sender);
        MessagingSdk::resetForTesting();
        MessagingSdk::registerApp(MessagingAppID);
    }
    void cleanup()
    {
        SmsSender::setDefaultSenderForTesting(nullptr);
        MessagingSdk::resetForTesting();
        m_world.reset();
    }

    // Signed out, the screen sends no invitation request and shows six rows, each with its tag
    // 1001 icon at the same frame and its title starting at or right of the icon's right edge.
    void signedOutShowsSixRowsAndAsksNothing()
    {
        showTab();
        QCOMPARE(m_more->mArray(), kSignedOutMenu);
        QCOMPARE(m_more->mTableView()->numberOfRowsInSection(0), 6);
        QCOMPARE(m_more->tabBarItem()->title(), QStringLiteral("更多"));
        QCOMPARE(m_more->tabBarItem()->tag(), 4);
        QCOMPARE(invitationRequests(), 0);
        ScreenCapture::capture(m_tabs, QStringLiteral("more-signed-out"));
        for (TableViewCell *cell : m_more->mTableView()->visibleCells()) {
            const QRectF icon = cell->viewWithTag(1001)->frame();
            QCOMPARE(icon, QRectF(20, 10, 25, 25));
            QVERIFY(cell->textLabel()->convertPoint_toView(QPointF(0, 0), cell).x() >= icon.right());
        }

        // Without the invitation row the rows below it keep their own screens.
        tapRow(QStringLiteral("收费标准"));
        auto *fees = qobject_cast<HtmlViewController *>(m_nav->topViewController());
        QVERIFY(fees);
        QCOMPARE(fees->navigationItem()->title(), QStringLiteral("收费标准"));
        QCOMPARE(fees->hHtmlUrl(), HtmlObject::getCompanyFeeURL());
        QVERIFY(fees->hidesBottomBarWhenPushed());
        m_nav->popViewControllerAnimated(false);
        UiTestDriver::settle();

        tapRow(QStringLiteral("服务条款"));
        auto *terms = qobject_cast<HtmlViewController *>(m_nav->topViewController());
        QVERIFY(terms);
        QCOMPARE(terms->hHtmlUrl(), HtmlObject::getCompanyProtocolURL());
        m_nav->popViewControllerAnimated(false);
        UiTestDriver::settle();

        tapRow(QStringLiteral("意见反馈"));
        QVERIFY(qobject_cast<OpinionViewController *>(m_nav->topViewController()));
        m_nav->popViewControllerAnimated(false);
        UiTestDriver::settle();

        tapRow(QStringLiteral("关于"));
        QVERIFY(qobject_cast<AboutViewController *>(m_nav->topViewController()));
        m_nav->popViewControllerAnimated(false);
        UiTestDriver::settle();

        tapRow(QStringLiteral("个人中心"));
        QVERIFY(qobject_cast<UserCenterViewController *>(m_nav->topViewController()));
        QVERIFY(m_nav->topViewController()->hidesBottomBarWhenPushed());
    }

    // Signed in, one request goes out at load with the session's number and token, and a grant
    // adds the invitation row with its image at index 2.
    void aGrantedCodeAddsTheInvitationRow()
    {
        const QString token = signIn();
        showTab();
        QCOMPARE(invitationRequests(), 1); // at load; the first appearance asks no more
        QCOMPARE(AccountQueries::sent(*m_standIn, QStringLiteral("getInvitationCode.do")),
                 QStringLiteral("ver=3.150000&clientTel=%1&protocol=%2&agentID=%3").arg(kTel, token, AgentID));
        QCOMPARE(m_more->mArray(), kInvitationMenu);
        QCOMPARE(m_more->mImgArray().at(2), QStringLiteral("more_2"));
        ScreenCapture::capture(m_tabs, QStringLiteral("more-signed-in"));

        tapRow(QStringLiteral("邀请码"));
        auto *invitation = qobject_cast<InvitationViewController *>(m_nav->topViewController());
        QVERIFY(invitation);
        QCOMPARE(invitation->iCodeStr(), m_standIn->state().invitationCode(kTel));
        QVERIFY(!invitation->iCodeStr().isEmpty());
        QCOMPARE(invitation->iInvitationMonry(), 10.0);
        QVERIFY(invitation->hidesBottomBarWhenPushed());

        // Coming back asks again; a later refusal takes the row away and the code with it.
        m_standIn->state().setInvitationsOpen(false);
        m_nav->popViewControllerAnimated(true);
        UiTestDriver::settle();
        waitForInvitationAnswer();
        QCOMPARE(invitationRequests(), 2);
        QCOMPARE(m_more->mArray(), kSignedOutMenu);
        // A refusal clears the code to an empty string and removes the row, leaving six rows.
        QCOMPARE(m_more->mInvitationCode(), QStringLiteral(""));
        QCOMPARE(m_more->mTableView()->numberOfRowsInSection(0), 6);
        tapRow(QStringLiteral("关于"));
        QVERIFY(qobject_cast<AboutViewController *>(m_nav->topViewController()));
    }

    // The first answer always grants "KEEP" with 10; each row then gives the second answer and
    // what should remain: a grant with text values is accepted, a grant without fields leaves an
    // empty code and 0, a refusal or missing result removes the row but leaves the money at 10,
    // and a body that is not a JSON object changes nothing.
    void answersThatSayNothingKeepTheMenu_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("invitation");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("money");
        QTest::newRow("result as text") << 200 << QByteArray(R"({"result":"1","code":"K7","invitemoney":"25"})") << true
                                        << QStringLiteral("K7") << 25;
        QTest::newRow("granted without a code")
            << 200 << QByteArray(R"({"result":1})") << true << QStringLiteral("") << 0;
        QTest::newRow("no result") << 200 << QByteArray(R"({"code":"K7"})") << false << QStringLiteral("") << 10;
        QTest::newRow("result 2") << 200 << QByteArray(R"({"result":2,"code":"K7","invitemoney":25})") << false
                                  << QStringLiteral("") << 10;
        QTest::newRow("not JSON") << 200 << QByteArray("<html>busy</html>") << true << QStringLiteral("KEEP") << 10;
        QTest::newRow("JSON but no object") << 200 << QByteArray("[1]") << true << QStringLiteral("KEEP") << 10;
        QTest::newRow("a number") << 200 << QByteArray("1") << true << QStringLiteral("KEEP") << 10;
        QTest::newRow("empty body") << 200 << QByteArray() << true << QStringLiteral("KEEP") << 10;
    }
    void answersThatSayNothingKeepTheMenu()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, invitation);
        QFETCH(QString, code);
        QFETCH(int, money);
        signIn();
        // A known grant before the answer under test, so rows that change nothing can be told
        // apart from rows that clear the values.
        m_standIn->setReply(QStringLiteral("getInvitationCode.do"), 200,
                            R"({"result":1,"code":"KEEP","invitemoney":10})");
        showTab();
        QVERIFY(m_more->mInvitation());

        m_standIn->setReply(QStringLiteral("getInvitationCode.do"), status, body);
        showAgain();
        QCOMPARE(invitationRequests(), 2);
        QCOMPARE(m_more->mInvitation(), invitation);
        QCOMPARE(m_more->mInvitationCode(), code);
        QCOMPARE(m_more->mInvitationMoney(), money);
        QCOMPARE(m_more->mArray(), invitation ? kInvitationMenu : kSignedOutMenu);
        // When the row stays, the screen it opens carries the code and money the menu holds.
        if (invitation) {
            // The invitation screen gets what the last answer granted.
            tapRow(QStringLiteral("邀请码"));
            auto *screen = qobject_cast<InvitationViewController *>(m_nav->topViewController());
            QVERIFY(screen);
            QCOMPARE(screen->iCodeStr(), code);
            QCOMPARE(screen->iInvitationMonry(), double(money));
        }
    }

    // With the server stopped, the failed request leaves the row and the code from the earlier
    // grant in place.
    void aServerThatIsDownKeepsTheMenu()
    {
        signIn();
        showTab();
        QCOMPARE(m_more->mArray(), kInvitationMenu);
        m_standIn->server().stop();
        showAgain();
        QCOMPARE(m_more->mArray(), kInvitationMenu);
        QVERIFY(!m_more->mInvitationCode().isEmpty());
    }

    // A server that takes its time holds nothing up: the menu shows at once as it was,
    // and the row comes with the answer.
    void theRowComesWithTheAnswer()
    {
        signIn();
        m_standIn->state().setInvitationsOpen(false);
        showTab();
        QCOMPARE(m_more->mArray(), kSignedOutMenu);

        // The next request is delayed by 1500 ms but would grant a code.
        m_standIn->state().setInvitationsOpen(true);
        m_standIn->setFault(QStringLiteral("getInvitationCode.do"), FaultMode::Slow, 1500);
        showAgain(false);
        QCOMPARE(invitationRequests(), 1); // the second is still unanswered
        QCOMPARE(m_more->mArray(), kSignedOutMenu);
        QVERIFY(m_more->isAskingForInvitationCode());
        // The menu stays usable while the request is open.
        tapRow(QStringLiteral("关于"));
        QVERIFY(qobject_cast<AboutViewController *>(m_nav->topViewController()));
        m_nav->popViewControllerAnimated(false);

        // Removing the fault does not cancel the delay already under way; the wait below lasts
        // until the delayed answer is handled.
        m_standIn->clearFaults();
        waitForInvitationAnswer();
        QCOMPARE(m_more->mArray(), kInvitationMenu);
        QCOMPARE(m_more->mTableView()->numberOfRowsInSection(0), 7);
        QCOMPARE(m_more->mInvitationCode(), m_standIn->state().invitationCode(kTel));
    }

    // The customer went away and came back twice while the first answer was still on its
    // way: the older answer, coming last, must not undo what the newer one said.
    void anAnswerOvertakenByANewerOneIsDropped()
    {
        signIn();
        m_standIn->state().setInvitationsOpen(false);
        showTab();
        QCOMPARE(m_more->mArray(), kSignedOutMenu);

        // The delay applies to the next request only, so the first showAgain's request is held
        // 1500 ms while the second is answered at once with a refusal.
        Fault late = Fault::slow(1500);
        late.remaining = 1;
        m_standIn->server().setFault(QStringLiteral("getInvitationCode.do"), late);
        showAgain(false);
        showAgain(false);
        // Two answered so far: the one from showTab and the newer refusal.
        QVERIFY(m_standIn->waitForRequests(QStringLiteral("getInvitationCode.do"), 2));
        waitForInvitationAnswer();
        QCOMPARE(m_more->mArray(), kSignedOutMenu);

        // The older request is answered only now, and would grant a code.
        m_standIn->state().setInvitationsOpen(true);
        // The count reaches three once the held request has been answered.
        QVERIFY(m_standIn->waitForRequests(QStringLiteral("getInvitationCode.do"), 3));
        // A short wait and a drain of the main queue give the late answer time to be handled
        // before the menu is checked.
        QTest::qWait(20);
        UiTestDriver::waitForMainQueue();
        QCOMPARE(m_more->mArray(), kSignedOutMenu);
        QCOMPARE(m_more->mTableView()->numberOfRowsInSection(0), 6);
        QVERIFY(!UiTestDriver::isShowing(QStringLiteral("邀请码")));
    }

    // Sign-out takes the previous account's invitation with it, also one still on its way.
    void signOutTakesTheInvitationRow()
    {
        signIn();
        showTab();
        QCOMPARE(m_more->mArray(), kInvitationMenu);

        m_standIn->setFault(QStringLiteral("getInvitationCode.do"), FaultMode::Slow, 800);
        showAgain(false);
        tapRow(QStringLiteral("个人中心"));
        auto *centre = qobject_cast<UserCenterViewController *>(m_nav->topViewController());
        QVERIFY(centre);
        centre->handleExitBtn();
        UiTestDriver::settle();
        // Signing out returns the navigation stack to the More screen.
        QCOMPARE(m_nav->topViewController(), m_more.data());
        QVERIFY(m_standIn->waitForRequests(QStringLiteral("getInvitationCode.do"), 2));
        waitForInvitationAnswer();
        UiTestDriver::waitForMainQueue();

        // Even though the held answer would grant a code for the old session, the row, the code
        // and the money all stay cleared.
        QCOMPARE(m_more->mArray(), kSignedOutMenu);
        QCOMPARE(m_more->mTableView()->numberOfRowsInSection(0), 6);
        QVERIFY(!m_more->mInvitation());
        QVERIFY(m_more->mInvitationCode().isEmpty());
        QCOMPARE(m_more->mInvitationMoney(), 0);
        QVERIFY(!UiTestDriver::isShowing(QStringLiteral("邀请码")));
    }

    // Each row is one share target: its index on the sheet and the scene the SDK should receive.
    void shareToTheMessagingApp_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<MessagingScene>("scene");
        QTest::newRow("微信") << 0 << MessagingScene::Chat;
        QTest::newRow("朋友圈") << 1 << MessagingScene::Timeline;
    }
    // First with no messaging app attached, which must be refused with a failure alert; then with
    // a test app that accepts and records what it is given.
    void shareToTheMessagingApp()
    {
        QFETCH(int, index);
        QFETCH(MessagingScene, scene);
        showTab();
        // No messaging app on this machine: the send is refused.
        tapShareTarget(index);
        expectFailureAlert(QStringLiteral("请检查您的手机微信是否正常"));

        QList<QPair<QString, MessagingScene>> received;
        MessagingSdk::setMessagingAppForTesting([&received](const QString &text, MessagingScene s) {
            received.append({text, s});
            return true;
        });
        tapShareTarget(index);
        QCOMPARE(received.size(), 1);
        // The More screen shares the message without a code.
        QCOMPARE(received.first().first, Utils::getShareMessageModelWithInvitationCode(QString()));
        QCOMPARE(received.first().second, scene);
        QVERIFY(!UiTestDriver::topAlert());
        QVERIFY(ShareSheet::visibleShareSheets().isEmpty());
        // A share sends nothing to the order server.
        QVERIFY(m_standIn->requests().isEmpty()); // nothing leaves for the share
    }

    // The text message path three ways: no capability gives a failure alert and no composer, a
    // send records one message and logs its result, and a cancel sends nothing more and logs
    // "canceled".
    void shareByTextMessage()
    {
        LogCapture log;
        showTab();
        m_sender->canSend = false;
        tapShareTarget(2);
        expectFailureAlert(QStringLiteral("设备没有短信功能"));
        QVERIFY(!m_more->presentedViewController());

        m_sender->canSend = true;
        tapShareTarget(2);
        auto *composer = qobject_cast<MessageComposeViewController *>(m_more->presentedViewController());
        QVERIFY(composer);
        QCOMPARE(composer->body(), Utils::getShareMessageModelWithInvitationCode(QString()));
        // The composer starts with no recipients; the user fills them in.
        QVERIFY(composer->recipients().isEmpty());
        ScreenCapture::capture(composer, QStringLiteral("more-sms-composer"));

        UiTestDriver::typeText(composer->recipientsField(), QStringLiteral("13900000000"));
        composer->sendItem()->trigger();
        // The send result is handled on the main queue and the composer then closes with an
        // animation, so both are drained before checking.
        UiTestDriver::waitForMainQueue();
        UiTestDriver::settle();
        QCOMPARE(m_sender->sent.size(), 1);
        QCOMPARE(m_sender->sent.first().body, Utils::getShareMessageModelWithInvitationCode(QString()));
        QVERIFY(!m_more->presentedViewController());
        QVERIFY(log.lines().contains(QStringLiteral("Result: SMS sent")));
        QVERIFY(!UiTestDriver::topAlert());

        tapShareTarget(2);
        composer = qobject_cast<MessageComposeViewController *>(m_more->presentedViewController());
        QVERIFY(composer);
        composer->cancelItem()->trigger();
        UiTestDriver::settle();
        QVERIFY(!m_more->presentedViewController());
        QCOMPARE(m_sender->sent.size(), 1);
        QVERIFY(log.lines().contains(QStringLiteral("Result: SMS sending canceled")));
    }

    // The fourth button, close, only dismisses the sheet, with no alert and nothing presented.
    void closeOnlyClosesTheSheet()
    {
        showTab();
        tapShareTarget(3);
        QVERIFY(ShareSheet::visibleShareSheets().isEmpty());
        QVERIFY(!UiTestDriver::topAlert());
        QVERIFY(!m_more->presentedViewController());
    }
};

VEROLT_UI_TEST_MAIN(TestMoreViewController)
#include "tst_MoreViewController.moc"
