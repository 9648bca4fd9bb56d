// The payment password: the rules a customer meets before anything is sent, the saved
// password on the stand-in under the stored record's account, and the failures.
#include "ScreenCapture.h"
#include "TestWorld.h"
#include "UiTestDriver.h"
#include "account/PasswordViewController.h"
#include "config/FlatUI.h"
#include "core/LogCapture.h"
#include "net/DriverAPI.h"
#include "net/RunTimeShare.h"
#include "platform/foundation/Clock.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/core/Layer.h"
#include "platform/ui/dialogs/ProgressHUD.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/navigation/NavigationItem.h"
#include "platform/ui/navigation/Window.h"

#include <QUrlQuery>
#include <QtTest>

using TestFixtures::kTel;

class TestPasswordViewController : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestWorld> m_world;
    // Points into m_world's log capture, so it is valid only until cleanup resets m_world.
    LogCapture *m_log = nullptr;
    QPointer<NavigationController> m_nav;
    QPointer<ViewController> m_root;
    QPointer<PasswordViewController> m_screen;

    void showScreen()
    {
        m_root = new ViewController;
        m_nav = new NavigationController(m_root);
        UiTestDriver::showRoot(m_nav);
        m_screen = new PasswordViewController;
        m_nav->pushViewController_animated(m_screen, true);
        UiTestDriver::settle();
    }

    void enterAndSave(const QString &first, const QString &second)
    {
        // The texts are set directly rather than typed, then save is tapped; the rule checks only
        // need the values the save step reads.
        m_screen->pFirstField()->setText(first);
        m_screen->pSecondField()->setText(second);
        QVERIFY(UiTestDriver::tap(m_screen->saveButton()));
    }

private slots:
    void init()
    {
        m_world = std::make_unique<TestWorld>(TestWorld::StandIn);
        m_log = &m_world->captureLog();
        QVERIFY(m_world->isReady());
    }

    void cleanup() { m_world.reset(); }

    void layout()
    {
        showScreen();
        QCOMPARE(m_screen->navigationItem()->title(), QStringLiteral("修改密码"));
        struct FieldCase
        {
            TextField *field;
            QRectF frame;
            QString placeholder;
            ReturnKeyType returnKey;
        };
        // Both fields use secure entry with the NumbersAndPunctuation keyboard; only their frame,
        // placeholder and return key differ.
        for (const FieldCase &c : {FieldCase{m_screen->pFirstField(), QRectF(10, 80, 300, 40), QStringLiteral("新密码"),
                                             ReturnKeyType::Next},
                                   FieldCase{m_screen->pSecondField(), QRectF(10, 130, 300, 40),
                                             QStringLiteral("确认密码"), ReturnKeyType::Done}}) {
            QCOMPARE(c.field->frame(), c.frame);
            QCOMPARE(c.field->placeholder(), c.placeholder);
            QCOMPARE(c.field->returnKeyType(), c.returnKey);
            QVERIFY(c.field->isSecureTextEntry());
            QCOMPARE(c.field->keyboardType(), KeyboardType::NumbersAndPunctuation);
            QCOMPARE(c.field->borderStyle(), TextBorderStyle::RoundedRect);
        }
        Button *save = m_screen->saveButton();
        QCOMPARE(save->frame(), QRectF(10, 180, 300, 40));
        QCOMPARE(save->titleForState(ControlState::Normal), QStringLiteral("保存"));
        QCOMPARE(save->backgroundColor(), FlatUI::customOrangeColor());
        QCOMPARE(save->layer()->cornerRadius(), 5.0);
        QVERIFY(m_screen->pFirstField()->isFirstResponder());

        // Return moves on from the first field and closes the keyboard from the second.
        UiTestDriver::pressReturn(m_screen->pFirstField());
        QVERIFY(m_screen->pSecondField()->isFirstResponder());
        UiTestDriver::pressReturn(m_screen->pSecondField());
        QVERIFY(!m_screen->pSecondField()->isFirstResponder());
        m_screen->pFirstField()->setText(QStringLiteral("123456"));
        QVERIFY(!ScreenCapture::capture(m_nav, QStringLiteral("password-screen")).isEmpty());
    }

    void rules_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("refusal");
        const QString empty = QStringLiteral("请输入密码");
        const QString differ = QStringLiteral("密码不一致");
        const QString invalid = QStringLiteral("请输入六位有效数字");
        // Refusals come in a fixed order: an empty field first, then a mismatch, then the
        // six-digit rule; the differing five-digit pair gets the mismatch message, so the mismatch
        // is checked before the length.
        QTest::newRow("both empty") << ""
                                    << "" << empty;
        QTest::newRow("repetition empty") << "123456"
                                          << "" << empty;
        QTest::newRow("first empty") << ""
                                     << "123456" << empty;
        QTest::newRow("different") << "123456"
                                   << "654321" << differ;
        QTest::newRow("different, and five digits each") << "12345"
                                                         << "54321" << differ;
        QTest::newRow("five digits") << "12345"
                                     << "12345" << invalid;
        QTest::newRow("seven digits") << "1234567"
                                      << "1234567" << invalid;
        QTest::newRow("a letter") << "12345a"
                                  << "12345a" << invalid;
        QTest::newRow("plus sign") << "+12345"
                                   << "+12345" << invalid;
        QTest::newRow("minus sign") << "-12345"
                                    << "-12345" << invalid;
        QTest::newRow("a blank") << "12 345"
                                 << "12 345" << invalid;
        QTest::newRow("leading blank") << " 12345"
                                       << " 12345" << invalid;
        // Six characters that are digits outside ASCII, full-width or Arabic-Indic, are refused
        // like letters, signs and blanks.
        QTest::newRow("full-width digits") << "１２３４５６"
                                           << "１２３４５６" << invalid;
        QTest::newRow("arabic-indic digits") << "١٢٣٤٥٦"
                                             << "١٢٣٤٥٦" << invalid;
    }

    void rules()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, refusal);
        m_world->signInWithRecord();
        showScreen();
        enterAndSave(first, second);
        // Each refusal shows an error HUD with its message, sends no savePasswordInfo.do request
        // and keeps the screen on top.
        QCOMPARE(ProgressHUD::currentForm(), ProgressHUD::Form::Error);
        QCOMPARE(ProgressHUD::currentStatus(), refusal);
        UiTestDriver::waitForMainQueue();
        QVERIFY(m_world->standIn().requests(QStringLiteral("savePasswordInfo.do")).isEmpty());
        QCOMPARE(m_nav->topViewController(), m_screen.data());
    }

    // The account is the stored record's at the tap, not the live session's.
    void savedPasswordReachesTheServer()
    {
        const UserInfo signedIn = m_world->signInWithRecord();
        // The live session's tel and protocol are changed after sign-in; the query must still
        // carry kTel and the record's protocol, not these.
        DriverAPI::sharedInstance().setDClientTel(QStringLiteral("13900000000"));
        DriverAPI::sharedInstance().setDProcotol(QStringLiteral("livetoken"));
        // A 200 ms delay keeps the spinner up long enough for its form and text to be read.
        m_world->standIn().setFault(QStringLiteral("savePasswordInfo.do"), FaultMode::Slow, 200);
        showScreen();
        UiTestDriver::typeText(m_screen->pFirstField(), QStringLiteral("135790"));
        UiTestDriver::typeText(m_screen->pSecondField(), QStringLiteral("135790"));
        QVERIFY(UiTestDriver::tap(m_screen->saveButton()));
        QCOMPARE(ProgressHUD::currentForm(), ProgressHUD::Form::Spinner);
        QCOMPARE(ProgressHUD::currentStatus(), QStringLiteral("修改密码中..."));

        QVERIFY(m_world->standIn().waitForRequests(QStringLiteral("savePasswordInfo.do")));
        QTRY_COMPARE(ProgressHUD::currentForm(), ProgressHUD::Form::Success);
        QCOMPARE(ProgressHUD::currentStatus(), QStringLiteral("修改成功"));
        // settle(0.5) lets the success step and the pop back to the root finish.
        UiTestDriver::settle(0.5);
        QCOMPARE(m_nav->topViewController(), m_root.data());
        // The standIn() state keeps the saved password under kTel.
        QCOMPARE(m_world->standIn().state().paymentPassword(kTel), QStringLiteral("135790"));
        const QUrlQuery query(
            QString::fromLatin1(m_world->standIn().queries(QStringLiteral("savePasswordInfo.do")).first()));
        QCOMPARE(query.queryItemValue(QStringLiteral("clientTel")), kTel);
        QCOMPARE(query.queryItemValue(QStringLiteral("protocol")), signedIn.uProtocol());
        // No captured log line may contain the password that was sent.
        for (const QString &line : m_log->lines())
            QVERIFY2(!line.contains(QStringLiteral("135790")), qPrintable(line));
    }

    void failureKeepsTheScreen_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // Three failing replies: result 0, HTML, and status 500 with no body.
        QTest::newRow("result 0") << 200 << QByteArray(R"({"result":0})");
        QTest::newRow("not json") << 200 << QByteArray("<html/>");
        QTest::newRow("server error, no body") << 500 << QByteArray();
    }

    void failureKeepsTheScreen()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        m_world->signInWithRecord();
        m_world->standIn().setReply(QStringLiteral("savePasswordInfo.do"), status, body);
        showScreen();
        enterAndSave(QStringLiteral("246801"), QStringLiteral("246801"));
        QVERIFY(m_world->standIn().waitForRequests(QStringLiteral("savePasswordInfo.do")));
        QTRY_COMPARE(ProgressHUD::currentForm(), ProgressHUD::Form::Error);
        // Each failure shows 修改失败, keeps the screen and leaves both fields as they were entered.
        QCOMPARE(ProgressHUD::currentStatus(), QStringLiteral("修改失败"));
        UiTestDriver::settle(0.5);
        QCOMPARE(m_nav->topViewController(), m_screen.data());
        QCOMPARE(m_screen->pFirstField()->text(), QStringLiteral("246801"));
        QCOMPARE(m_screen->pSecondField()->text(), QStringLiteral("246801"));
    }

    // Without a stored record there is no account to set a password for.
    void noRecordSendsNothing()
    {
        showScreen();
        enterAndSave(QStringLiteral("246801"), QStringLiteral("246801"));
        QCOMPARE(ProgressHUD::currentForm(), ProgressHUD::Form::Error);
        QCOMPARE(ProgressHUD::currentStatus(), QStringLiteral("修改失败"));
        UiTestDriver::waitForMainQueue();
        // requests() with no name covers every endpoint, so not even a different request may go
        // out without a stored record.
        QVERIFY(m_world->standIn().requests().isEmpty());
    }

    // The customer went back before the answer: the spinner still gives way to it.
    void answerAfterLeavingStillEndsTheSpinner()
    {
        m_world->signInWithRecord();
        m_world->standIn().setFault(QStringLiteral("savePasswordInfo.do"), FaultMode::Slow, 200);
        showScreen();
        enterAndSave(QStringLiteral("246801"), QStringLiteral("246801"));
        // Back is tapped while the slow save is still in flight, so the screen is destroyed before
        // the reply comes.
        QVERIFY(UiTestDriver::tapBarButtonItem(m_screen->navigationItem()->leftBarButtonItem()));
        UiTestDriver::settle();
        QTRY_VERIFY(m_screen.isNull());
        QVERIFY(m_world->standIn().waitForRequests(QStringLiteral("savePasswordInfo.do")));
        // The HUD still reaches Success after the screen is gone, and the root stays on top.
        QTRY_COMPARE(ProgressHUD::currentForm(), ProgressHUD::Form::Success);
        QCOMPARE(m_nav->topViewController(), m_root.data());
    }
};

VEROLT_UI_TEST_MAIN(TestPasswordViewController)
#include "tst_PasswordViewController.moc"
