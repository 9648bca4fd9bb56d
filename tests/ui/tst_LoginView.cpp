// The sign-in panel as a signed-out customer meets it: the two fields and their checks,
// the SMS code and its countdown, the sign-in with every answer the server may give,
// the session it stores and sets, the order in which the host and the other screens
// hear of it, and the payment QR code that follows.
#include "QRCodeScan.h"
#include "ScreenCapture.h"
#include "StandInFixture.h"
#include "TestWorld.h"
#include "UiTestDriver.h"
#include "config/FlatUI.h"
#include "config/Settings.h"
#include "core/LogCapture.h"
#include "net/DriverAPI.h"
#include "net/RunTimeShare.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemLog.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/UrlSession.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/core/Font.h"
#include "platform/ui/core/TapGestureRecognizer.h"
#include "platform/ui/dialogs/ProgressHUD.h"
#include "platform/ui/navigation/ViewController.h"
#include "platform/ui/text/TextField.h"
#include "ui/LoginView.h"
#include "ui/QRCodeImage.h"

#include <QMutex>
#include <QPointer>
#include <QRegularExpression>
#include <QUrlQuery>
#include <QtTest>

#include <memory>

namespace {

using TestFixtures::kTel;
// kSmsCode is the four-digit code the sign-in rows type. fieldChecks treats exactly four UTF-16
// units as complete, so the "482" and "48210" rows built beside it are refused.
const QString kSmsCode = QStringLiteral("4821");
// kToken is the value kSignedIn carries under "protocol". Tests compare the stored session against
// it and scan every captured log line to show it is never written out.
const QString kToken = QStringLiteral("tok9f2c77aa");
// kPayCode is the text kPayCodeReply returns as "dimensionalCode". The stored QR image is scanned
// back and must read as exactly this text.
const QString kPayCode = QStringLiteral("PAY13800000000X7Q2");
// A complete successful sign-in answer: result 1 plus all five text fields the reader extracts. It
// is used wherever a test needs the sign-in itself to succeed.
const QByteArray kSignedIn =
    R"({"result":1,"clientID":"C1001","name":"张三","protocol":"tok9f2c77aa","sex":"男","ver":"3.15"})";
// A payment-QR answer whose code the client draws into the record's QR image and then announces
// with downloadCodeImg.
const QByteArray kPayCodeReply = R"({"result":1,"dimensionalCode":"PAY13800000000X7Q2"})";

// What a signed-out screen does with the panel: lays it over its view and, told of the
// success, removes and deletes it.
class HostViewController : public ViewController, public CustomLoginInDelegate
{
    Q_OBJECT
public:
    // QPointer so the host and the tests both read null once the panel is deleted, whether the
    // host deleted it on success or a test did.
    QPointer<LoginView> panel;
    // Runs before the panel is removed, so a test hook can still read the session and the panel at
    // the moment the host is told.
    std::function<void()> onSuccess;
    // Tests that inspect the fields after a sign-in set this to false, so the panel survives the
    // success callback.
    bool removesPanel = true;

    void viewDidLoad() override
    {
        ViewController::viewDidLoad();
        // The panel fills the host's view; layout() checks that its frame equals these bounds.
        panel = new LoginView(view()->bounds());
        // Registering the host as the panel's delegate is what routes customLoginInSuccessDelegate
        // here.
        panel->setLDelegate(this);
        view()->addSubview(panel);
    }

    void customLoginInSuccessDelegate() override
    {
        if (onSuccess)
            onSuccess();
        // The panel check covers a panel a test already deleted. After the delete the QPointer
        // reads null, which signInFillsTheSessionAndTellsEveryone asserts.
        if (removesPanel && panel) {
            panel->removeFromSuperview();
            delete panel;
        }
    }
};

// Thread-safe list of what was posted, in order.
class Recorder
{
public:
    void add(const QString &entry)
    {
        // Notifications may be posted from other threads, so every access to the list takes the
        // lock.
        QMutexLocker lock(&m_mutex);
        m_entries.append(entry);
    }
    // Returns a copy taken under the lock, so callers can iterate over it while other threads keep
    // posting.
    QStringList entries() const
    {
        QMutexLocker lock(&m_mutex);
        return m_entries;
    }
    // Works on a snapshot, so the answer may be stale by the time it is used; tests that wait on
    // it poll with QTRY or qWaitFor.
    bool contains(const QString &entry) const { return entries().contains(entry); }
    void clear()
    {
        QMutexLocker lock(&m_mutex);
        m_entries.clear();
    }

private:
    mutable QMutex m_mutex;
    QStringList m_entries;
};

// The title as it is drawn: set and shown whole in the button's font.
QString codeBtnTitle(LoginView *panel)
{
    // Compares the title set for the normal state with the text the label actually draws. When
    // they differ, the result names both, so a failing QCOMPARE shows the mismatch rather than
    // just a wrong title.
    const QString title = panel->lCodeBtn()->titleForState(ControlState::Normal);
    const QString shown = panel->lCodeBtn()->titleLabel()->displayedText();
    return shown == title ? title : QStringLiteral("%1 (shown as %2)").arg(title, shown);
}

double codeBtnFontSize(LoginView *panel)
{
    // The countdown tests expect 40 points while counting and 17 when the button is ready.
    return Font::pointSize(panel->lCodeBtn()->titleLabel()->font());
}

// The first log line that starts with the prefix; null when none does.
QString firstStartingWith(const QStringList &lines, const QString &prefix)
{
    // Returns the line itself, which is non-null even when it equals the prefix, so waitForLog can
    // rely on isNull alone.
    for (const QString &line : lines) {
        if (line.startsWith(prefix))
            return line;
    }
    return QString();
}

QImage comparable(const QImage &image)
{
    // Images made along different paths may carry different pixel formats. Converting both to
    // ARGB32 lets QCOMPARE judge them by size and pixels.
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class TestLoginView : public QObject
{
    Q_OBJECT

private:
    // Owns the scripted world for one test: init builds it and cleanup destroys it last.
    std::unique_ptr<TestWorld> m_world;
    // Virtual clock: timers such as the code countdown move only when a test calls advance.
    VirtualClockScope *m_clock = nullptr;
    // Scripted server: it answers each operation with the reply set through reply() and records
    // every requested URL for urls() and count().
    RecordingServer *m_server = nullptr;
    // Captures log lines; waitForLog and the checks that no secret is logged both read from it.
    std::unique_ptr<LogCapture> m_log;
    // Holds notification names and the host's "delegate" mark in arrival order. The order
    // assertions rely on all three going through this one list.
    Recorder m_events;
    // QPointer so a test that deletes the host mid-flight leaves a null here, and cleanup's delete
    // then does nothing.
    QPointer<HostViewController> m_host;

    // Null once the host is gone, which leavingWhileSigningIn relies on.
    LoginView *panel() const { return m_host ? m_host->panel.data() : nullptr; }

    // Shows a fresh host with its panel in the window.
    void showHost()
    {
        m_host = new HostViewController;
        // Tagging the callback in the same recorder as the notifications lets tests assert where
        // the delegate call falls in the order.
        m_host->onSuccess = [this] { m_events.add(QStringLiteral("delegate")); };
        UiTestDriver::showRoot(m_host);
        // A QVERIFY inside a helper returns only from the helper; the failure is still recorded
        // against the running test.
        QVERIFY(panel());
    }

    bool waitForLog(const QString &prefix, int timeoutMs = 10000)
    {
        // qWaitFor keeps the event loop running while it polls, so replies and queued main-thread
        // work are handled during the wait.
        return QTest::qWaitFor([&] { return !firstStartingWith(m_log->lines(), prefix).isNull(); }, timeoutMs);
    }

    // Gets a code as the customer does: number typed, button tapped, reply handled.
    bool requestCode(const QString &tel = kTel)
    {
        // Calls the handler directly instead of tapping. The wait ends when the answer's log line
        // appears.
        panel()->lPhoneField()->setText(tel);
        panel()->handleCodeBtnPress();
        // This line is written whenever the code answer is handled, including a missing reply,
        // which is logged as "(null)".
        return waitForLog(QStringLiteral("获取登陆验证码 = "));
    }

    // Signs in with the code; true once the reply and the payment-QR answer are handled.
    bool signIn(const QString &tel = kTel, bool waitForCodeImage = true)
    {
        // Both fields are filled before the press because the press checks their lengths before
        // anything is sent.
        panel()->lPhoneField()->setText(tel);
        panel()->lCodeField()->setText(kSmsCode);
        panel()->handleLoginBtnPress();
        if (!waitForLog(QStringLiteral("登录 = ")))
            return false;
        // With waitForCodeImage false the helper returns as soon as the sign-in answer is handled,
        // leaving a delayed payment-QR answer still in flight.
        return !waitForCodeImage || waitForLog(QStringLiteral("获取支付二维码结束"));
    }

    // A record from an earlier sign-in of kTel, with its payment QR image.
    static UserInfo earlierRecord()
    {
        UserInfo old;
        old.setUClientId(QStringLiteral("C0999"));
        old.setUName(QStringLiteral("旧名"));
        old.setUProtocol(QStringLiteral("oldtoken"));
        old.setUSex(QStringLiteral("女"));
        old.setUTel(kTel);
        // An empty version, not a null one. recordChoice recognises a reused record by this empty
        // text surviving.
        old.setUVer(QStringLiteral(""));
        // A distinct image, so a test can tell the old image apart from one drawn for kPayCode.
        old.setUCodeImg(QRCodeImage::imageWithText(QStringLiteral("OLDCODE")));
        // A fixed past sign-in time, so tests can see that a new sign-in sets a fresh time.
        old.setUSignTime(QDateTime(QDate(2025, 6, 1), QTime(8, 0), Qt::UTC));
        return old;
    }

private slots:
    void init()
    {
        // Each test gets a new recording world. Requests are answered by its server with whatever
        // replies the test scripted, and their URLs are kept.
        m_world = std::make_unique<TestWorld>(TestWorld::Recording);
        m_clock = &m_world->clock;
        m_server = &m_world->server();
        m_log = std::make_unique<LogCapture>();
        m_events.clear();
        // Both notifications land in the same recorder as the delegate mark, so tests can check
        // the full order: delegate, loginSuccess, downloadCodeImg.
        for (const QString &name : {kLoginSuccessNotification, kDownloadCodeImgNotification})
            NotificationCenter::defaultCenter().addObserver(this, name,
                                                            [this](const Notification &n) { m_events.add(n.name); });
    }

    void cleanup()
    {
        // Let answers still on their way land while the fakes are in place.
        UrlSession::sharedSession().waitForQueuedRequestsForTesting();
        // Drains the handlers those replies queued before the host and the world they touch go
        // away.
        UiTestDriver::waitForMainQueue();
        // Deleting a null QPointer does nothing, which covers tests that already deleted the host.
        delete m_host;
        // The observer is removed before the world is reset, so later posts no longer reach this
        // object's recorder.
        NotificationCenter::defaultCenter().removeObserver(this);
        m_log.reset();
        m_world.reset();
    }

    // Every shape of answer, read without a panel.
    void readsTheCodeAnswer_data()
    {
        QTest::addColumn<QByteArray>("body"); // empty: no reply at all
        QTest::addColumn<bool>("sent");
        // Only exactly 1, as a number or as the text "1", counts as sent. "01", 1.5, 0, a missing
        // key, a top-level array and no reply all read as not sent.
        QTest::newRow("number 1") << QByteArray(R"({"result":1})") << true;
        QTest::newRow("text 1") << QByteArray(R"({"result":"1"})") << true;
        QTest::newRow("text 01") << QByteArray(R"({"result":"01"})") << false;
        QTest::newRow("1.5") << QByteArray(R"({"result":1.5})") << false;
        QTest::newRow("0") << QByteArray(R"({"result":0})") << false;
        QTest::newRow("no result") << QByteArray(R"({})") << false;
        QTest::newRow("array") << QByteArray("[1]") << false;
        QTest::newRow("no reply") << QByteArray() << false;
    }
    void readsTheCodeAnswer()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, sent);
        // An empty body means no reply and is passed as nullopt, while a body that fails to parse
        // still arrives as a document.
        const auto reply = body.isEmpty() ? std::nullopt : std::optional(QJsonDocument::fromJson(body));
        QCOMPARE(LoginReplies::readCodeReply(reply), sent);
    }

    void readsTheSignInAnswer_data()
    {
        using O = LoginReply::Outcome;
        QTest::addColumn<QByteArray>("body"); // empty: no reply at all
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QStringList>("fields"); // clientID, name, protocol, sex, ver; "<null>" for a null text
        const QStringList none;
        QTest::newRow("signed in") << kSignedIn << int(O::SignedIn)
                                   << QStringList{"C1001", "张三", "tok9f2c77aa", "男", "3.15"};
        QTest::newRow("signed in, result as text, keys missing")
            << QByteArray(R"({"result":"1","protocol":"t"})") << int(O::SignedIn)
            << QStringList{"<null>", "<null>", "t", "<null>", "<null>"};
        // Numbers where texts belong are turned into text: 1001 reads "1001" and 3.15 reads
        // "3.15".
        QTest::newRow("numbers where texts belong")
            << QByteArray(R"({"result":1,"clientID":1001,"name":7,"protocol":42,"sex":1,"ver":3.15})")
            << int(O::SignedIn) << QStringList{"1001", "7", "42", "1", "3.15"};
        // 1e20 yields a null clientID rather than text, yet the sign-in still succeeds on its
        // token.
        QTest::newRow("an identifier no server sent")
            << QByteArray(R"({"result":1,"clientID":1e20,"protocol":"t"})") << int(O::SignedIn)
            << QStringList{"<null>", "<null>", "t", "<null>", "<null>"};
        // No token, no sign-in: nothing could be asked in the customer's name.
        QTest::newRow("signed in without a token")
            << QByteArray(R"({"result":1,"clientID":"C1001"})") << int(O::Failed) << none;
        QTest::newRow("signed in with an empty token")
            << QByteArray(R"({"result":"1","protocol":""})") << int(O::Failed) << none;
        QTest::newRow("signed in with a token of blanks")
            << QByteArray(R"({"result":1,"protocol":" \t "})") << int(O::Failed) << none;
        // What the client itself sends for an absent text.
        QTest::newRow("signed in with the absent-text token")
            << QByteArray(R"j({"result":1,"protocol":"(null)"})j") << int(O::Failed) << none;
        QTest::newRow("signed in with a token no server sent")
            << QByteArray(R"({"result":1,"protocol":20001.7})") << int(O::Failed) << none;
        // Results 3 and 4, whether number or text, map to the two code outcomes. Any other result,
        // or 1 without a usable token, is Failed.
        QTest::newRow("code expired") << QByteArray(R"({"result":3})") << int(O::CodeExpired) << none;
        QTest::newRow("code wrong, as text") << QByteArray(R"({"result":"4"})") << int(O::CodeWrong) << none;
        QTest::newRow("refused") << QByteArray(R"({"result":0})") << int(O::Failed) << none;
        QTest::newRow("scalar") << QByteArray("1") << int(O::Failed) << none;
        QTest::newRow("array") << QByteArray(R"([{"result":1}])") << int(O::Failed) << none;
        QTest::newRow("no reply") << QByteArray() << int(O::Failed) << none;
    }
    void readsTheSignInAnswer()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, outcome);
        QFETCH(QStringList, fields);
        const auto reply = body.isEmpty() ? std::nullopt : std::optional(QJsonDocument::fromJson(body));
        const LoginReply r = LoginReplies::readLoginReply(reply);
        QCOMPARE(int(r.outcome), outcome);
        // Rows not expected to sign in carry no fields, so only the outcome is checked for them.
        if (fields.isEmpty())
            return;
        QStringList got;
        for (const QString &f : {r.clientID, r.name, r.protocol, r.sex, r.ver})
            got << (f.isNull() ? QStringLiteral("<null>") : f);
        QCOMPARE(got, fields);
    }

    void layout()
    {
        showHost();
        LoginView *p = panel();
        QCOMPARE(p->frame(), QRectF(m_host->view()->bounds()));
        QCOMPARE(p->backgroundColor(), FlatUI::customBackgroundColor());
        QCOMPARE(p->backgroundColor(), QColor(0xE0, 0xEE, 0xEE));

        // Subview order is part of what is checked: phone field, code field, code button, login
        // button.
        const QList<View *> parts = p->subviews();
        QCOMPARE(parts.size(), 4);
        QCOMPARE(parts.at(0), p->lPhoneField());
        QCOMPARE(parts.at(1), p->lCodeField());
        QCOMPARE(parts.at(2), p->lCodeBtn());
        QCOMPARE(parts.at(3), p->loginBtn());

        struct FieldCase
        {
            TextField *field;
            QRectF frame;
            QString placeholder;
        };
        // Worked layout: the rows sit at y 10, 60 and 110, each 40 high with 10 between. On the
        // second row the 140-wide code field ends at x 150 and the 140-wide button starts at 170,
        // both inside the 300-wide span that starts at x 10.
        for (const FieldCase &c :
             {FieldCase{p->lPhoneField(), QRectF(10, 10, 300, 40), QStringLiteral("请输入手机号")},
              FieldCase{p->lCodeField(), QRectF(10, 60, 140, 40), QStringLiteral("请输入验证码")}}) {
            QCOMPARE(c.field->frame(), c.frame);
            QCOMPARE(c.field->placeholder(), c.placeholder);
            QCOMPARE(c.field->borderStyle(), TextBorderStyle::RoundedRect);
            QCOMPARE(c.field->keyboardType(), KeyboardType::NumberPad);
            QCOMPARE(c.field->delegate(), static_cast<TextFieldDelegate *>(p));
            QCOMPARE(c.field->text(), QStringLiteral(""));
        }

        struct ButtonCase
        {
            Button *button;
            QRectF frame;
            QString title;
            QColor background;
        };
        for (const ButtonCase &c :
             {ButtonCase{p->lCodeBtn(), QRectF(170, 60, 140, 40), QStringLiteral("获取验证码"),
                         QColor(0xF3, 0x9C, 0x12)},
              ButtonCase{p->loginBtn(), QRectF(10, 110, 300, 40), QStringLiteral("登录"), QColor(0xE6, 0x7E, 0x22)}}) {
            QCOMPARE(c.button->frame(), c.frame);
            QCOMPARE(c.button->buttonType(), ButtonType::System);
            QCOMPARE(c.button->titleForState(ControlState::Normal), c.title);
            QCOMPARE(c.button->titleColorForState(ControlState::Normal), QColor(Qt::white));
            QCOMPARE(c.button->backgroundColor(), c.background);
            QCOMPARE(c.button->layer()->cornerRadius(), 5.0);
        }
        QCOMPARE(codeBtnTitle(p), QStringLiteral("获取验证码"));
        // 17 points is the ready size; countdown expects 40 while counting and 17 again once the
        // count ends.
        QCOMPARE(codeBtnFontSize(p), 17.0);
        QCOMPARE(p->lCodeBtn()->alpha(), 1.0);
        QVERIFY(p->lCodeBtn()->isUserInteractionEnabled());

        // Exactly one recognizer sits on the panel: the tap that puts the keyboard away.
        const QList<GestureRecognizer *> recognizers = p->gestureRecognizers();
        QCOMPARE(recognizers.size(), 1);
        QVERIFY(qobject_cast<TapGestureRecognizer *>(recognizers.first()));

        QVERIFY(!ScreenCapture::capture(m_host, QStringLiteral("login-panel")).isEmpty());
    }

    void tapOnThePanelPutsTheKeyboardAway()
    {
        showHost();
        UiTestDriver::typeText(panel()->lPhoneField(), QStringLiteral("138"));
        QVERIFY(panel()->lPhoneField()->isFirstResponder());
        // (160, 300) lies below the login button, whose frame ends at y 150. The tap therefore
        // lands on the panel itself and reaches its recognizer rather than a control.
        QVERIFY(UiTestDriver::tap(panel(), QPointF(160, 300)));
        QVERIFY(!panel()->lPhoneField()->isFirstResponder());
        QVERIFY(!panel()->lCodeField()->isFirstResponder());
        // Putting the keyboard away must leave the typed text untouched.
        QCOMPARE(panel()->lPhoneField()->text(), QStringLiteral("138"));
    }

    void progressMessages()
    {
        struct Screen : ProgressMessages
        {
        } screen;
        // Makes sure a key window exists before any spinner is shown.
        UiTestDriver::window(); // the spinner shows over the key window
        screen.showWithStatusMsg(QStringLiteral("登录中"));
        QCOMPARE(ProgressHUD::currentForm(), ProgressHUD::Form::Spinner);
        QCOMPARE(ProgressHUD::currentStatus(), QStringLiteral("登录中"));
        // A null status and an empty status both show a bare spinner.
        for (const QString &bare : {QString(), QStringLiteral("")}) {
            screen.showWithStatusMsg(bare);
            QCOMPARE(ProgressHUD::currentForm(), ProgressHUD::Form::Spinner);
            QVERIFY(ProgressHUD::currentStatus().isEmpty());
        }
        ProgressMessages::dismiss();
        QVERIFY(!ProgressHUD::isVisible());

        ProgressMessages::dismissSuccessMsg(QStringLiteral("登录成功"));
        QCOMPARE(ProgressHUD::currentForm(), ProgressHUD::Form::Success);
        QCOMPARE(ProgressHUD::currentStatus(), QStringLiteral("登录成功"));
        // Only the error dismissal writes this log line; the success dismissal must not.
        QVERIFY(!m_log->lines().contains(QStringLiteral("dismissErrorMsg: called")));

        ProgressMessages::dismissErrorMsg(QStringLiteral("号码不完整"));
        QCOMPARE(ProgressHUD::currentForm(), ProgressHUD::Form::Error);
        QCOMPARE(ProgressHUD::currentStatus(), QStringLiteral("号码不完整"));
        // Exactly one log line is expected; the list would hold more if any earlier call had
        // logged.
        QCOMPARE(m_log->lines(), QStringList{QStringLiteral("dismissErrorMsg: called")});
    }

    // A screen that goes takes its own spinner with it, and nobody else's.
    void aGoneScreenTakesItsSpinner()
    {
        struct Screen : ProgressMessages
        {
        };
        UiTestDriver::window(); // the spinner shows over the key window
        {
            // The scope closes while its own spinner is current, so destroying the screen removes
            // it.
            Screen leaving;
            leaving.showWithStatusMsg(QStringLiteral("登录中"));
        }
        QVERIFY(!ProgressHUD::isVisible());

        auto other = std::make_unique<Screen>();
        {
            // Here another screen's spinner replaced this one before the scope closed, so the
            // leaving screen must leave that spinner in place.
            Screen leaving;
            leaving.showWithStatusMsg(QStringLiteral("登录中"));
            other->showWithStatusMsg(QStringLiteral("提交中..."));
        }
        QCOMPARE(ProgressHUD::currentStatus(), QStringLiteral("提交中..."));
        {
            // Once the answer is shown as success, destroying the screen must not take the success
            // message away.
            Screen answered;
            answered.showWithStatusMsg(QStringLiteral("登录中"));
            ProgressMessages::dismissSuccessMsg(QStringLiteral("登录成功"));
        }
        QCOMPARE(ProgressHUD::currentForm(), ProgressHUD::Form::Success);
    }

    // The customer leaves the screen, and the panel goes with it, while the answers
    // are on their way.
    void leavingWhileSigningIn()
    {
        // The 150 ms delays keep both answers in flight while the host is deleted below.
        m_server->reply(QStringLiteral("captcha.do"), InterceptedReply::respond(R"({"result":"1"})", 150));
        m_server->reply(QStringLiteral("login.do"), InterceptedReply::respond(kSignedIn, 150));
        m_server->reply(QStringLiteral("accountQRCode.do"), kPayCodeReply);

        // The code: the customer goes before it comes.
        showHost();
        panel()->lPhoneField()->setText(kTel);
        panel()->handleCodeBtnPress();
        // Deleting the host deletes the panel, and the panel's spinner goes with it.
        delete m_host;
        QVERIFY(!ProgressHUD::isVisible());
        QVERIFY(waitForLog(QStringLiteral("获取登陆验证码 = ")));
        // The answer's handler may still be queued after the log line appears. Draining the main
        // queue shows the late answer displays nothing.
        UiTestDriver::waitForMainQueue();
        QVERIFY(!ProgressHUD::isVisible());
        // Two virtual seconds later nothing has appeared either, so no delayed display was
        // scheduled.
        m_clock->advance(2000);
        QVERIFY(!ProgressHUD::isVisible());

        // The sign-in: accepted by the server, so it is the customer's.
        showHost();
        panel()->lPhoneField()->setText(kTel);
        panel()->lCodeField()->setText(kSmsCode);
        panel()->handleLoginBtnPress();
        // The press sets the spinner status synchronously, before the host is deleted.
        QCOMPARE(ProgressHUD::currentStatus(), QStringLiteral("登录中"));
        delete m_host;
        QVERIFY(!ProgressHUD::isVisible());
        // The answer still lands: the server signed the customer in, so the session is stored and
        // the payment code fetched even though no panel remains.
        QVERIFY(waitForLog(QStringLiteral("获取支付二维码结束")));
        QTRY_VERIFY(m_events.contains(QStringLiteral("downloadCodeImg")));
        QCOMPARE(ProgressHUD::currentForm(), ProgressHUD::Form::Success);
        QCOMPARE(ProgressHUD::currentStatus(), QStringLiteral("登录成功"));
        // There is no "delegate" entry because the host was gone; only the two notifications
        // arrive, in this order.
        QCOMPARE(m_events.entries(), (QStringList{QStringLiteral("loginSuccess"), QStringLiteral("downloadCodeImg")}));
        QVERIFY(RunTimeShare::sharedInstance().isLoginIn());
        const std::optional<UserInfo> record = DriverAPI::sharedInstance().getUserInfo();
        QVERIFY(record);
        QCOMPARE(record->uTel(), kTel);
        QCOMPARE(record->uProtocol(), kToken);
        QCOMPARE(QRCodeScan::text(record->uCodeImg()), kPayCode);
        // The success message must not linger: two seconds later the HUD is gone.
        m_clock->advance(2000);
        QVERIFY(!ProgressHUD::isVisible());
    }

    void fieldChecks_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("refusal"); // null: the request goes out
        const QString wrongPhone = QStringLiteral("请输入正确地手机号码");
        const QString incomplete = QStringLiteral("号码不完整");
        const QString code = QStringLiteral("code");
        const QString login = QStringLiteral("login");
        const QString none;
        auto row = [](const char *name, const QString &button, const QString &phone, const QString &smsCode,
                      const QString &refusal) { QTest::newRow(name) << button << phone << smsCode << refusal; };
        // The code button checks only the phone's length. Any length other than 11 is refused, but
        // the content is not checked, so eleven letters go out.
        row("code, 10 digits", code, QStringLiteral("1380000000"), none, wrongPhone);
        row("code, 12 digits", code, QStringLiteral("138000000001"), none, wrongPhone);
        row("code, empty", code, QStringLiteral(""), none, wrongPhone);
        row("code, 11 letters", code, QStringLiteral("abcdefghijk"), none, QString());
        // The login button checks both fields, an 11-unit phone and a 4-unit code, and refuses
        // either failure with the same message.
        row("login, 10-digit phone", login, QStringLiteral("1380000000"), kSmsCode, incomplete);
        row("login, 3-digit code", login, kTel, QStringLiteral("482"), incomplete);
        row("login, 5-digit code", login, kTel, QStringLiteral("48210"), incomplete);
        row("login, empty code", login, kTel, QStringLiteral(""), incomplete);
        row("login, 11 and 4", login, kTel, kSmsCode, QString());
        // Lengths count 16-bit code units; the content is not checked.
        row("login, chinese phone and code", login, QStringLiteral("一二三四五六七八九十一"),
            QStringLiteral("四八二一"), QString());
        // Worked count: nine digits plus one emoji, which is a surrogate pair of two UTF-16 units,
        // make 11, so the number passes.
        row("login, 9 digits and an emoji", login, QStringLiteral("138000000\U0001F600"), kSmsCode, QString());
    }

    void fieldChecks()
    {
        QFETCH(QString, button);
        QFETCH(QString, phone);
        QFETCH(QString, code);
        QFETCH(QString, refusal);
        showHost();
        panel()->lPhoneField()->setText(phone);
        panel()->lCodeField()->setText(code);
        // Taps the real button, so the request goes through the control's action rather than a
        // direct handler call.
        QVERIFY(UiTestDriver::tap(button == QLatin1String("code") ? static_cast<View *>(panel()->lCodeBtn())
                                                                  : static_cast<View *>(panel()->loginBtn())));
        const QString operation =
            button == QLatin1String("code") ? QStringLiteral("captcha.do") : QStringLiteral("login.do");
        if (refusal.isNull()) {
            // QTRY is needed because the request leaves asynchronously after the tap.
            QTRY_COMPARE(m_server->urls(operation).size(), 1);
        } else {
            QCOMPARE(ProgressHUD::currentForm(), ProgressHUD::Form::Error);
            QCOMPARE(ProgressHUD::currentStatus(), refusal);
            QVERIFY(m_log->lines().contains(QStringLiteral("dismissErrorMsg: called")));
            // Drains the main queue first, so a request queued by the tap would already be
            // counted. Zero means nothing went out for any operation.
            UiTestDriver::waitForMainQueue();
            QCOMPARE(m_server->count(), 0);
        }
        // The fields keep what was typed either way.
        QCOMPARE(panel()->lPhoneField()->text(), phone);
        QCOMPARE(panel()->lCodeField()->text(), code);
    }

    void codeReply_data()
    {
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("sent");
        QTest::newRow("text 1") << true << QByteArray(R"({"result":"1"})") << true;
        QTest::newRow("number 1") << true << QByteArray(R"({"result":1})") << true;
        // 1.0 counts like 1 while 1.5 does not: a numeric result must equal one exactly.
        QTest::newRow("number 1.0") << true << QByteArray(R"({"result":1.0})") << true;
        QTest::newRow("text 01") << true << QByteArray(R"({"result":"01"})") << false;
        // " 1" with a leading blank is refused because the text is not trimmed.
        QTest::newRow("text 1 with blank") << true << QByteArray(R"({"result":" 1"})") << false;
        QTest::newRow("number 1.5") << true << QByteArray(R"({"result":1.5})") << false;
        QTest::newRow("text 2") << true << QByteArray(R"({"result":"2"})") << false;
        QTest::newRow("number 0") << true << QByteArray(R"({"result":0})") << false;
        QTest::newRow("true") << true << QByteArray(R"({"result":true})") << false;
        QTest::newRow("null") << true << QByteArray(R"({"result":null})") << false;
        QTest::newRow("no result") << true << QByteArray(R"({"msg":"ok"})") << false;
        QTest::newRow("an array") << true << QByteArray(R"([{"result":"1"}])") << false;
        QTest::newRow("not json") << true << QByteArray("<html>busy</html>") << false;
        QTest::newRow("no reply") << false << QByteArray() << false;
    }

    void codeReply()
    {
        QFETCH(bool, answered);
        QFETCH(QByteArray, body);
        QFETCH(bool, sent);
        // fail() gives no reply at all, which the client logs as "(null)".
        m_server->reply(QStringLiteral("captcha.do"),
                        answered ? InterceptedReply::respond(body) : InterceptedReply::fail());
        showHost();
        panel()->lPhoneField()->setText(kTel);
        panel()->handleCodeBtnPress();
        // The spinner appears synchronously with the press, before any answer.
        QCOMPARE(ProgressHUD::currentForm(), ProgressHUD::Form::Spinner);
        QCOMPARE(ProgressHUD::currentStatus(), QStringLiteral("正在获取验证码, 请稍后..."));
        QVERIFY(waitForLog(QStringLiteral("获取登陆验证码 = ")));

        const QList<QUrl> urls = m_server->urls(QStringLiteral("captcha.do"));
        QCOMPARE(urls.size(), 1);
        // The query carries exactly these two keys in this order and no code or token.
        QCOMPARE(urls.first().query(QUrl::FullyEncoded), QStringLiteral("clientTel=%1&agentID=%2").arg(kTel, AgentID));
        if (!answered)
            QCOMPARE(firstStartingWith(m_log->lines(), QStringLiteral("获取登陆验证码 = ")),
                     QStringLiteral("获取登陆验证码 = (null)"));

        if (sent) {
            QCOMPARE(ProgressHUD::currentForm(), ProgressHUD::Form::Success);
            QCOMPARE(ProgressHUD::currentStatus(), QStringLiteral("获取验证码成功, 请在60秒内完成输入"));
            // On success the first tick has already run, so the title reads 59, and focus moves to
            // the code field for typing.
            QCOMPARE(codeBtnTitle(panel()), QStringLiteral("59"));
            QVERIFY(panel()->lCodeField()->isFirstResponder());
        } else {
            QCOMPARE(ProgressHUD::currentForm(), ProgressHUD::Form::Error);
            // On failure the button stays ready: original title, interaction on, and no change of
            // focus.
            QCOMPARE(ProgressHUD::currentStatus(), QStringLiteral("获取验证码失败, 请再次获取..."));
            QCOMPARE(codeBtnTitle(panel()), QStringLiteral("获取验证码"));
            QVERIFY(panel()->lCodeBtn()->isUserInteractionEnabled());
            QVERIFY(!panel()->lCodeField()->isFirstResponder());
        }
    }

    void countdown()
    {
        m_server->reply(QStringLiteral("captcha.do"), R"({"result":"1"})");
        showHost();
        LoginView *p = panel();
        QVERIFY(requestCode());

        // The first tick comes with the reply.
        QCOMPARE(p->lCodeNumber(), 59);
        QCOMPARE(codeBtnTitle(p), QStringLiteral("59"));
        QCOMPARE(codeBtnFontSize(p), 40.0);
        // Half alpha and disabled interaction mark the counting state; both are restored when the
        // count reaches zero.
        QCOMPARE(p->lCodeBtn()->alpha(), 0.5);
        QVERIFY(!p->lCodeBtn()->isUserInteractionEnabled());
        QVERIFY(p->lCodeTimer()->isValid());
        QCOMPARE(p->lCodeTimer()->timeInterval(), 1.0);
        QVERIFY(!ScreenCapture::capture(m_host, QStringLiteral("login-panel-countdown")).isEmpty());

        // A counting button takes no taps.
        UiTestDriver::tap(p->lCodeBtn());
        UiTestDriver::waitForMainQueue();
        QCOMPARE(m_server->urls(QStringLiteral("captcha.do")).size(), 1);

        // Worked ticks: 999 ms falls short of the next tick, 1 ms more gives 58, and 57 s more
        // give 58 − 57 = 1.
        m_clock->advance(999);
        QCOMPARE(codeBtnTitle(p), QStringLiteral("59"));
        m_clock->advance(1);
        QCOMPARE(codeBtnTitle(p), QStringLiteral("58"));
        m_clock->advance(57 * 1000);
        QCOMPARE(codeBtnTitle(p), QStringLiteral("1"));
        QCOMPARE(p->lCodeBtn()->alpha(), 0.5);
        QVERIFY(!p->lCodeBtn()->isUserInteractionEnabled());

        // 59 s after the reply the tick that reaches 0 makes the button ready at once.
        m_clock->advance(1000);
        QCOMPARE(p->lCodeNumber(), 0);
        QCOMPARE(codeBtnTitle(p), QStringLiteral("获取验证码"));
        QCOMPARE(codeBtnTitle(p), QStringLiteral("获取验证码"));
        QCOMPARE(codeBtnFontSize(p), 17.0);
        QCOMPARE(p->lCodeBtn()->alpha(), 1.0);
        QVERIFY(p->lCodeBtn()->isUserInteractionEnabled());
        QVERIFY(!p->lCodeTimer()->isValid());

        // Ten more seconds change nothing: with the timer invalid, the count stays at 0.
        m_clock->advance(10 * 1000);
        QCOMPARE(p->lCodeNumber(), 0);
        QCOMPARE(codeBtnTitle(p), QStringLiteral("获取验证码"));

        // Ready again: a new code starts a new count.
        QVERIFY(UiTestDriver::tap(p->lCodeBtn()));
        // The new reply arrives asynchronously and restarts the count at 59; the server has now
        // seen two requests.
        QTRY_COMPARE(codeBtnTitle(p), QStringLiteral("59"));
        QCOMPARE(m_server->urls(QStringLiteral("captcha.do")).size(), 2);
    }

    // Two quick taps send two requests; the second reply starts the count over instead
    // of a second timer ticking alongside the first.
    void secondCodeReplyRestartsTheCount()
    {
        // Zero delay, so both replies come back promptly and each handled reply resets the count.
        m_server->reply(QStringLiteral("captcha.do"), InterceptedReply::respond(R"({"result":1})", 0));
        showHost();
        LoginView *p = panel();
        p->lPhoneField()->setText(kTel);
        p->handleCodeBtnPress();
        p->handleCodeBtnPress();
        // Two log lines mean both answers were handled before the clock moves.
        QTRY_COMPARE(m_log->lines().filter(QStringLiteral("获取登陆验证码 = ")).size(), 2);
        QCOMPARE(codeBtnTitle(p), QStringLiteral("59"));
        // Worked: 30 s from 59 gives 29, and 29 s more reach 0, when the button is ready again.
        m_clock->advance(30 * 1000);
        QCOMPARE(codeBtnTitle(p), QStringLiteral("29"));
        m_clock->advance(29 * 1000);
        QCOMPARE(codeBtnTitle(p), QStringLiteral("获取验证码"));
        // Five seconds past zero leave the count at 0 and the button usable, so no leftover timer
        // keeps counting.
        m_clock->advance(5 * 1000);
        QCOMPARE(p->lCodeNumber(), 0);
        QVERIFY(p->lCodeBtn()->isUserInteractionEnabled());
    }

    void removedPanelCountsOnDeletedPanelStops()
    {
        m_server->reply(QStringLiteral("captcha.do"), R"({"result":"1"})");
        showHost();
        // QPointer so the test can keep using the panel after its removal and watch it become null
        // when deleted.
        QPointer<LoginView> p = panel();
        QVERIFY(requestCode());
        m_clock->advance(10 * 1000);
        QCOMPARE(codeBtnTitle(p), QStringLiteral("49"));

        // Only removed: the countdown goes on.
        p->removeFromSuperview();
        m_clock->advance(10 * 1000);
        QCOMPARE(codeBtnTitle(p), QStringLiteral("39"));

        // Deleted: its timer goes with it and nothing fires into the gone panel.
        QPointer<Timer> timer = p->lCodeTimer();
        delete p.data();
        QVERIFY(timer.isNull());
        // Advancing past the full count after the deletion must run without a tick reaching the
        // deleted panel.
        m_clock->advance(60 * 1000);
    }

    void loginReply_data()
    {
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("success");
        const QString timeout = QStringLiteral("温馨提醒：由于验证码超时，导致登陆失败。");
        const QString wrong = QStringLiteral("温馨提醒：由于验证码错误，导致登陆失败。");
        const QString failed = QStringLiteral("温馨提醒：登陆失败。");
        const QString ok = QStringLiteral("登录成功");
        const QByteArray rest =
            R"(,"clientID":"C1001","name":"张三","protocol":"tok9f2c77aa","sex":"男","ver":"3.15"})";
        // rest completes an otherwise full answer, so only the form of the result changes between
        // the two success rows.
        QTest::newRow("number 1") << true << QByteArray(R"({"result":1)" + rest) << ok << true;
        QTest::newRow("text 1") << true << QByteArray(R"({"result":"1")" + rest) << ok << true;
        QTest::newRow("number 3") << true << QByteArray(R"({"result":3})") << timeout << false;
        QTest::newRow("text 3") << true << QByteArray(R"({"result":"3"})") << timeout << false;
        QTest::newRow("number 4") << true << QByteArray(R"({"result":4})") << wrong << false;
        QTest::newRow("text 4") << true << QByteArray(R"({"result":"4"})") << wrong << false;
        QTest::newRow("number 2") << true << QByteArray(R"({"result":2})") << failed << false;
        QTest::newRow("text 0") << true << QByteArray(R"({"result":"0"})") << failed << false;
        QTest::newRow("text abc") << true << QByteArray(R"({"result":"abc"})") << failed << false;
        QTest::newRow("no result") << true << QByteArray(R"({"protocol":"tok9f2c77aa"})") << failed << false;
        // Result 1 alone is not enough: a missing or empty token gives the generic failure
        // message.
        QTest::newRow("1 without a token") << true << QByteArray(R"({"result":1})") << failed << false;
        QTest::newRow("1 with an empty token")
            << true << QByteArray(R"({"result":1,"clientID":"C1001","protocol":""})") << failed << false;
        QTest::newRow("an array") << true << QByteArray(R"([{"result":1}])") << failed << false;
        QTest::newRow("not json") << true << QByteArray("Internal Server Error") << failed << false;
        QTest::newRow("no reply") << false << QByteArray() << failed << false;
    }

    void loginReply()
    {
        QFETCH(bool, answered);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        QFETCH(bool, success);
        m_server->reply(QStringLiteral("login.do"),
                        answered ? InterceptedReply::respond(body) : InterceptedReply::fail());
        m_server->reply(QStringLiteral("accountQRCode.do"), kPayCodeReply);
        showHost();
        // Keeps the panel after success, so its fields can be read at the end.
        m_host->removesPanel = false;

        panel()->lPhoneField()->setText(kTel);
        panel()->lCodeField()->setText(kSmsCode);
        panel()->handleLoginBtnPress();
        QCOMPARE(ProgressHUD::currentForm(), ProgressHUD::Form::Spinner);
        QCOMPARE(ProgressHUD::currentStatus(), QStringLiteral("登录中"));
        QVERIFY(waitForLog(QStringLiteral("登录 = ")));
        // The test expects the end-of-sign-in line to be present as soon as the answer's line is.
        QVERIFY(m_log->lines().contains(QStringLiteral("登录结束")));

        // The login query sends clientTel, captcha and agentID in this order.
        QCOMPARE(m_server->urls(QStringLiteral("login.do")).first().query(QUrl::FullyEncoded),
                 QStringLiteral("clientTel=%1&captcha=%2&agentID=%3").arg(kTel, kSmsCode, AgentID));
        QCOMPARE(ProgressHUD::currentStatus(), message);
        QCOMPARE(ProgressHUD::currentForm(), success ? ProgressHUD::Form::Success : ProgressHUD::Form::Error);
        // Every piece of session state follows success: the logged-in flag, the stored record, the
        // live phone, the loginSuccess notice and the host callback.
        QCOMPARE(RunTimeShare::sharedInstance().isLoginIn(), success);
        QCOMPARE(DriverAPI::sharedInstance().getUserInfo().has_value(), success);
        QCOMPARE(DriverAPI::sharedInstance().dClientTel().isNull(), !success);
        QCOMPARE(m_events.contains(QStringLiteral("loginSuccess")), success);
        QCOMPARE(m_events.contains(QStringLiteral("delegate")), success);
        if (!success) {
            UiTestDriver::waitForMainQueue();
            // After the main queue is drained, a failed sign-in has asked for no payment code.
            QVERIFY(m_server->urls(QStringLiteral("accountQRCode.do")).isEmpty());
        }
        // The fields keep their texts after a failure and after success.
        QCOMPARE(panel()->lPhoneField()->text(), kTel);
        QCOMPARE(panel()->lCodeField()->text(), kSmsCode);
    }

    // The whole road of a signed-out customer, and what everyone hears, in order.
    void signInFillsTheSessionAndTellsEveryone()
    {
        m_server->reply(QStringLiteral("captcha.do"), R"({"result":"1"})");
        m_server->reply(QStringLiteral("login.do"), kSignedIn);
        m_server->reply(QStringLiteral("accountQRCode.do"), kPayCodeReply);
        showHost();
        QPointer<LoginView> p = panel();

        // What the host can rely on when it is told.
        std::optional<UserInfo> recordAtCallback;
        bool signedInAtCallback = false;
        QStringList heardBeforeCallback;
        m_host->onSuccess = [&] {
            m_events.add(QStringLiteral("delegate"));
            recordAtCallback = DriverAPI::sharedInstance().getUserInfo();
            signedInAtCallback = RunTimeShare::sharedInstance().isLoginIn();
            // A snapshot of the recorder at callback time holds only the callback's own entry,
            // which shows both notifications come afterwards.
            heardBeforeCallback = m_events.entries();
        };

        // Typed through the driver rather than set with setText, as a customer would type.
        UiTestDriver::typeText(p->lPhoneField(), kTel);
        QVERIFY(UiTestDriver::tap(p->lCodeBtn()));
        QVERIFY(waitForLog(QStringLiteral("获取登陆验证码 = ")));
        UiTestDriver::typeText(p->lCodeField(), kSmsCode);
        QVERIFY(UiTestDriver::tap(p->loginBtn()));
        QVERIFY(waitForLog(QStringLiteral("获取支付二维码结束")));
        QTRY_VERIFY(m_events.contains(QStringLiteral("downloadCodeImg")));

        // The host heard first, then the orders tab, then the user centre; the host
        // removed and deleted the panel on the way.
        QCOMPARE(m_events.entries(), (QStringList{QStringLiteral("delegate"), QStringLiteral("loginSuccess"),
                                                  QStringLiteral("downloadCodeImg")}));
        QCOMPARE(heardBeforeCallback, QStringList{QStringLiteral("delegate")});
        // The host deleted the panel in its callback, so the QPointer is now null.
        QVERIFY(p.isNull());
        QVERIFY(signedInAtCallback);
        QVERIFY(recordAtCallback.has_value());
        QCOMPARE(recordAtCallback->uTel(), kTel);
        QCOMPARE(recordAtCallback->uProtocol(), kToken);

        // The live session.
        DriverAPI &api = DriverAPI::sharedInstance();
        QCOMPARE(api.dClientTel(), kTel);
        QCOMPARE(api.dProcotol(), kToken);
        QCOMPARE(api.dClientID(), QStringLiteral("C1001"));
        QCOMPARE(api.dClientName(), QStringLiteral("张三"));
        QCOMPARE(api.dVer(), QStringLiteral("3.15"));
        // The sign time is valid and not later than the virtual clock's current time.
        QVERIFY(api.dSignTime().isValid());
        QVERIFY(api.dSignTime() <= Clock::now());
        QVERIFY(RunTimeShare::sharedInstance().isLoginIn());

        // The stored record, with the payment code as a QR image.
        const std::optional<UserInfo> record = api.getUserInfo();
        QVERIFY(record.has_value());
        QCOMPARE(record->uTel(), kTel);
        QCOMPARE(record->uProtocol(), kToken);
        QCOMPARE(record->uClientId(), QStringLiteral("C1001"));
        QCOMPARE(record->uName(), QStringLiteral("张三"));
        QCOMPARE(record->uSex(), QStringLiteral("男"));
        // The live session keeps the server's "3.15", yet the stored record's version is null.
        QVERIFY(record->uVer().isNull());
        QCOMPARE(record->uSignTime(), api.dSignTime());
        // The image is checked twice: as pixels against a fresh render of kPayCode, and by
        // scanning it back to text.
        QCOMPARE(comparable(record->uCodeImg()), comparable(QRCodeImage::imageWithText(kPayCode)));
        QCOMPARE(QRCodeScan::text(record->uCodeImg()), kPayCode);

        // On the wire: the payment code is asked with the record's empty version.
        const QList<QUrl> qr = m_server->urls(QStringLiteral("accountQRCode.do"));
        QCOMPARE(qr.size(), 1);
        // ver=0.000000 is zero written with six decimals and follows from the record's empty
        // version; the token travels in the query as "protocol".
        QCOMPARE(qr.first().query(QUrl::FullyEncoded),
                 QStringLiteral("ver=0.000000&clientTel=%1&protocol=%2&agentID=%3").arg(kTel, kToken, AgentID));

        // The log says what happened and never shows a secret.
        QVERIFY(!firstStartingWith(m_log->lines(), QStringLiteral("获取支付二维码 URL = http://")).isNull());
        QVERIFY(firstStartingWith(m_log->lines(), QStringLiteral("获取支付二维码 URL = "))
                    .contains(QStringLiteral("ver=0.000000")));
        QVERIFY(!firstStartingWith(m_log->lines(), QStringLiteral("登录 = {")).isNull());
        QVERIFY(m_log->lines().contains(QStringLiteral("登录结束")));
        // Scans every captured line for the token, the SMS code and the payment code.
        for (const QString &line : m_log->lines()) {
            QVERIFY2(!line.contains(kToken), qPrintable(line));
            QVERIFY2(!line.contains(kSmsCode), qPrintable(line));
            QVERIFY2(!line.contains(kPayCode), qPrintable(line));
        }
    }

    // The customer edits the number while the sign-in is on its way (the reply is
    // handled on the main thread, so the edit always comes first): the session is the
    // number the server signed in, everywhere it is kept and in what is asked next.
    void theNumberSentIsTheNumberSignedIn()
    {
        const QString edited = QStringLiteral("13900000000");
        m_server->reply(QStringLiteral("login.do"), kSignedIn);
        m_server->reply(QStringLiteral("accountQRCode.do"), kPayCodeReply);
        showHost();
        m_host->removesPanel = false;
        panel()->lPhoneField()->setText(kTel);
        panel()->lCodeField()->setText(kSmsCode);
        panel()->handleLoginBtnPress();
        // The edit comes right after the press, before the reply is handled on the main thread.
        panel()->lPhoneField()->setText(edited);
        QVERIFY(QTest::qWaitFor([&] { return m_events.contains(QStringLiteral("downloadCodeImg")); }, 10000));

        // The request, the live session, the stored record and the payment-QR request all carry
        // the number as it was at the press.
        QCOMPARE(
            QUrlQuery(m_server->urls(QStringLiteral("login.do")).first()).queryItemValue(QStringLiteral("clientTel")),
            kTel);
        QCOMPARE(DriverAPI::sharedInstance().dClientTel(), kTel);
        QCOMPARE(DriverAPI::sharedInstance().getUserInfo()->uTel(), kTel);
        QCOMPARE(QUrlQuery(m_server->urls(QStringLiteral("accountQRCode.do")).first())
                     .queryItemValue(QStringLiteral("clientTel")),
                 kTel);
        QVERIFY(RunTimeShare::sharedInstance().isLoginIn());
        // The field keeps the customer's edit; only the session uses the number that was sent.
        QCOMPARE(panel()->lPhoneField()->text(), edited);
    }

    // A host that takes its time when told (or a server on loopback) lets the payment-QR
    // answer be stored before "loginSuccess" goes out; the user centre still hears of
    // the image second.
    void codeImageAnsweredEarlyIsStillAnnouncedAfterTheSignIn()
    {
        m_server->reply(QStringLiteral("login.do"), kSignedIn);
        m_server->reply(QStringLiteral("accountQRCode.do"), kPayCodeReply);
        showHost();
        bool answeredDuringCallback = false;
        // waitForLog spins the event loop inside the callback, so the payment-QR answer is handled
        // before the callback returns and before loginSuccess is posted.
        m_host->onSuccess = [&] {
            m_events.add(QStringLiteral("delegate"));
            answeredDuringCallback = waitForLog(QStringLiteral("获取支付二维码结束"));
        };
        QVERIFY(signIn());
        QVERIFY(answeredDuringCallback);
        // Waits for all three entries, then checks that downloadCodeImg still comes last.
        QTRY_COMPARE(m_events.entries().size(), 3);
        QCOMPARE(m_events.entries(), (QStringList{QStringLiteral("delegate"), QStringLiteral("loginSuccess"),
                                                  QStringLiteral("downloadCodeImg")}));
        QCOMPARE(QRCodeScan::text(DriverAPI::sharedInstance().getUserInfo()->uCodeImg()), kPayCode);
    }

    void recordChoice_data()
    {
        QTest::addColumn<QString>("liveTel");
        QTest::addColumn<bool>("recordStored");
        QTest::addColumn<bool>("reused");
        // A record is reused only when the live phone already equals kTel and a record is stored.
        // No live phone, another phone, or no stored record all give a new record.
        QTest::newRow("no live phone, record stored") << QString() << true << false;
        QTest::newRow("other live phone, record stored") << QStringLiteral("13900000000") << true << false;
        QTest::newRow("same live phone, record stored") << kTel << true << true;
        QTest::newRow("same live phone, no record") << kTel << false << false;
    }

    // The payment-QR answer is held back (no code in it) so that what the sign-in itself
    // stored stays in view.
    void recordChoice()
    {
        QFETCH(QString, liveTel);
        QFETCH(bool, recordStored);
        QFETCH(bool, reused);
        const UserInfo old = earlierRecord();
        if (recordStored)
            DriverAPI::sharedInstance().saveUserInfoWithObj(old);
        // A null liveTel leaves the live phone unset for the first row.
        DriverAPI::sharedInstance().setDClientTel(liveTel);
        // No "sex" this time: an absent key gives an absent field, reused record or not.
        m_server->reply(QStringLiteral("login.do"),
                        R"({"result":1,"clientID":"C1001","name":"张三","protocol":"tok9f2c77aa"})");
        // Result 0 without a code leaves the image as the sign-in stored it and posts nothing.
        m_server->reply(QStringLiteral("accountQRCode.do"), R"({"result":0})");
        showHost();
        QVERIFY(signIn());

        const std::optional<UserInfo> record = DriverAPI::sharedInstance().getUserInfo();
        QVERIFY(record.has_value());
        QCOMPARE(record->uTel(), kTel);
        QCOMPARE(record->uProtocol(), kToken);
        QCOMPARE(record->uClientId(), QStringLiteral("C1001"));
        QCOMPARE(record->uName(), QStringLiteral("张三"));
        QVERIFY(record->uSex().isNull());
        QCOMPARE(record->uSignTime(), DriverAPI::sharedInstance().dSignTime());
        // Every row gets a fresh sign time, different from the earlier record's fixed one.
        QVERIFY(record->uSignTime() != old.uSignTime());
        if (reused) {
            // A reused record keeps its empty version and its old image; a new one has a null
            // version and no image.
            QCOMPARE(record->uVer(), QStringLiteral(""));
            QCOMPARE(comparable(record->uCodeImg()), comparable(old.uCodeImg()));
        } else {
            QVERIFY(record->uVer().isNull());
            QVERIFY(record->uCodeImg().isNull());
        }
        QVERIFY(RunTimeShare::sharedInstance().isLoginIn());
        QVERIFY(!m_events.contains(QStringLiteral("downloadCodeImg")));
        // Reused or new, the record's version is empty: the payment code is always asked with 0.
        QVERIFY(m_server->urls(QStringLiteral("accountQRCode.do"))
                    .first()
                    .query(QUrl::FullyEncoded)
                    .startsWith(QStringLiteral("ver=0.000000&")));
    }

    void codeImageAnswer_data()
    {
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("image"); // "old", "none" or the text the image shows
        QTest::addColumn<bool>("posted");
        QTest::newRow("a code") << true << kPayCodeReply << kPayCode << true;
        QTest::newRow("a chinese code") << true << QByteArray(R"({"dimensionalCode":"付款码-张三-0042"})")
                                        << QStringLiteral("付款码-张三-0042") << true;
        QTest::newRow("an empty code") << true << QByteArray(R"({"result":1,"dimensionalCode":""})") << "none" << true;
        // 2954 bytes is one past 2953, the largest byte-mode payload a QR symbol can hold, so the
        // row expects no image, yet downloadCodeImg is still posted.
        QTest::newRow("a code too long to encode")
            << true << QByteArray(R"({"dimensionalCode":")" + QByteArray(2954, 'a') + R"("})") << "none" << true;
        // A numeric code is turned into its text, so the image scans as "12345".
        QTest::newRow("a number") << true << QByteArray(R"({"dimensionalCode":12345})") << "12345" << true;
        // A null code, a missing key, an array, non-JSON or no reply all keep the old image and
        // post nothing.
        QTest::newRow("null") << true << QByteArray(R"({"dimensionalCode":null})") << "old" << false;
        QTest::newRow("no code") << true << QByteArray(R"({"result":1})") << "old" << false;
        QTest::newRow("an array") << true << QByteArray(R"([{"dimensionalCode":"X"}])") << "old" << false;
        QTest::newRow("not json") << true << QByteArray("PAY1") << "old" << false;
        QTest::newRow("no reply") << false << QByteArray() << "old" << false;
    }

    // Signing in again as the same customer keeps the previous QR image until the
    // answer says otherwise.
    void codeImageAnswer()
    {
        QFETCH(bool, answered);
        QFETCH(QByteArray, body);
        QFETCH(QString, image);
        QFETCH(bool, posted);
        const UserInfo old = earlierRecord();
        // The earlier record is stored and the live phone already equals kTel, so by
        // recordChoice's rule the old image is reused before the answer arrives.
        DriverAPI::sharedInstance().saveUserInfoWithObj(old);
        DriverAPI::sharedInstance().setDClientTel(kTel);
        m_server->reply(QStringLiteral("login.do"), kSignedIn);
        m_server->reply(QStringLiteral("accountQRCode.do"),
                        answered ? InterceptedReply::respond(body) : InterceptedReply::fail());
        showHost();
        QVERIFY(signIn());
        UiTestDriver::waitForMainQueue();

        const std::optional<UserInfo> record = DriverAPI::sharedInstance().getUserInfo();
        QVERIFY(record.has_value());
        QCOMPARE(record->uProtocol(), kToken);
        if (image == QLatin1String("old"))
            QCOMPARE(comparable(record->uCodeImg()), comparable(old.uCodeImg()));
        else if (image == QLatin1String("none"))
            QVERIFY(record->uCodeImg().isNull());
        else
            QCOMPARE(QRCodeScan::text(record->uCodeImg()), image);
        QCOMPARE(m_events.contains(QStringLiteral("downloadCodeImg")), posted);
        // Whatever the answer, the host's callback is the first thing recorded.
        QCOMPARE(m_events.entries().first(), QStringLiteral("delegate"));
    }

    // A payment code that comes back after its sign-in has ended (signed out, or another
    // customer signed in) must not land in the record that is stored by then.
    void codeImageOfAnEndedSignInIsDropped()
    {
        m_server->reply(QStringLiteral("login.do"), kSignedIn);
        // A 300 ms delay keeps the payment-QR answer in flight after the sign-in answer is
        // handled.
        m_server->reply(QStringLiteral("accountQRCode.do"), InterceptedReply::respond(kPayCodeReply, 300));
        showHost();
        // false makes signIn return once signed in, without waiting for the QR answer.
        QVERIFY(signIn(kTel, false));

        // Signed out meanwhile: the user centre stores an emptied record.
        UserInfo emptied;
        emptied.setUClientId(QStringLiteral(""));
        emptied.setUName(QStringLiteral(""));
        emptied.setUProtocol(QStringLiteral(""));
        emptied.setUSex(QStringLiteral(""));
        emptied.setUTel(QStringLiteral(""));
        emptied.setUVer(QStringLiteral(""));
        DriverAPI::sharedInstance().saveUserInfoWithObj(emptied);

        QVERIFY(waitForLog(QStringLiteral("获取支付二维码结束")));
        UiTestDriver::waitForMainQueue();
        const std::optional<UserInfo> record = DriverAPI::sharedInstance().getUserInfo();
        QVERIFY(record.has_value());
        // The emptied record stands: the late image was not written into it and nothing was
        // announced.
        QCOMPARE(record->uTel(), QStringLiteral(""));
        QVERIFY(record->uCodeImg().isNull());
        QVERIFY(!m_events.contains(QStringLiteral("downloadCodeImg")));
    }

    // The same road against the stand-in order server over real HTTP, with the code it
    // "sent by SMS".
    void signInAgainstTheStandIn()
    {
        // Clearing the interceptor sends requests over real HTTP to the StandInFixture server
        // started below.
        UrlSession::sharedSession().setInterceptorForTesting(nullptr);
        StandInFixture standIn;
        QVERIFY(standIn.isRunning());
        showHost();
        QPointer<LoginView> p = panel();

        UiTestDriver::typeText(p->lPhoneField(), kTel);
        QVERIFY(UiTestDriver::tap(p->lCodeBtn()));
        QVERIFY(waitForLog(QStringLiteral("获取登陆验证码 = ")));
        QCOMPARE(ProgressHUD::currentForm(), ProgressHUD::Form::Success);
        // The fixture exposes the code it generated for this number; it has four characters, as
        // the field check requires.
        const QString code = standIn.smsCode(kTel);
        QCOMPARE(code.size(), 4);
        QCOMPARE(codeBtnTitle(p), QStringLiteral("59"));

        UiTestDriver::typeText(p->lCodeField(), code);
        QVERIFY(UiTestDriver::tap(p->loginBtn()));
        QVERIFY(waitForLog(QStringLiteral("获取支付二维码结束")));
        QTRY_VERIFY(m_events.contains(QStringLiteral("downloadCodeImg")));
        QCOMPARE(m_events.entries(), (QStringList{QStringLiteral("delegate"), QStringLiteral("loginSuccess"),
                                                  QStringLiteral("downloadCodeImg")}));

        QVERIFY(RunTimeShare::sharedInstance().isLoginIn());
        const std::optional<UserInfo> record = DriverAPI::sharedInstance().getUserInfo();
        QVERIFY(record.has_value());
        QCOMPARE(record->uTel(), kTel);
        // The stored token must be the one the fixture issued for this number.
        QCOMPARE(record->uProtocol(), standIn.state().token(kTel));
        QVERIFY(!record->uProtocol().isEmpty());
        QVERIFY(!record->uCodeImg().isNull());
        const QString payCode = QRCodeScan::text(record->uCodeImg());
        // Expected pay code format: VRLT, then the phone number, then exactly eight digits.
        QVERIFY2(QRegularExpression(QStringLiteral("^VRLT%1\\d{8}$").arg(kTel)).match(payCode).hasMatch(),
                 qPrintable(payCode));
        QVERIFY(standIn.queries(QStringLiteral("accountQRCode.do")).first().startsWith("ver=0.000000&"));
        // Every request the fixture saw must have been accepted, shown by an empty rejection text.
        for (const StandInRequest &r : standIn.requests())
            QVERIFY2(r.rejection.isEmpty(), qPrintable(r.operation + QStringLiteral(": ") + r.rejection));
        // As with the scripted server, neither the issued token nor the pay code may appear in any
        // log line.
        for (const QString &line : m_log->lines()) {
            QVERIFY2(!line.contains(record->uProtocol()), qPrintable(line));
            QVERIFY2(!line.contains(payCode), qPrintable(line));
        }
    }
};

VEROLT_UI_TEST_MAIN(TestLoginView)
#include "tst_LoginView.moc"
