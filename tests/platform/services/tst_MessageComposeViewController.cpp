// The text-message composer: what it sends and to whom, what its delegate hears, the
// recipients it refuses, and the KDE Connect client it runs as a program with its
// arguments as a list.
#include "platform/services/FakeSmsSender.h"

#include "ScreenCapture.h"
#include "UiTestDriver.h"
#include "core/LogCapture.h"
#include "core/VirtualClockScope.h"

#include "platform/services/KdeConnectSmsSender.h"
#include "platform/services/MessageComposeViewController.h"
#include "platform/ui/dialogs/AlertView.h"
#include "platform/ui/dialogs/ProgressHUD.h"
#include "platform/ui/navigation/BarButtonItem.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/navigation/Window.h"
#include "platform/ui/text/TextField.h"
#include "platform/ui/text/TextView.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Records each result it hears. It dismisses the composer the way a presenting screen would,
// unless dismisses is false.
class Presenter : public ViewController, public MessageComposeViewControllerDelegate
{
public:
    QList<MessageComposeResult> results;
    bool dismisses = true;
    void messageComposeViewController_didFinishWithResult(MessageComposeViewController *controller,
                                                          MessageComposeResult result) override
    {
        results << result;
        if (dismisses)
            controller->dismissViewControllerAnimated_completion(true);
    }
};

// A stand-in for the KDE Connect client: lists the devices it is told to, and writes
// each send's arguments (NUL-separated) to a file of its own.
class FakeClient
{
public:
    FakeClient()
    {
        m_path = m_dir.filePath(QStringLiteral("kdeconnect-cli"));
        QFile script(m_path);
        script.open(QIODevice::WriteOnly);
        // With --list-available, the script prints FAKE_KDC_DEVICES and stops. Any other call
        // counts the existing call files, so the nth send writes call(n-1) with every argument
        // followed by a NUL, then exits with FAKE_KDC_EXIT, or 0 if that is unset.
        script.write("#!/bin/sh\n"
                     "if [ \"$1\" = \"--list-available\" ]; then printf '%s' \"$FAKE_KDC_DEVICES\"; exit 0; fi\n"
                     "n=$(ls \"$FAKE_KDC_DIR\" | grep -c '^call')\n"
                     "printf '%s\\0' \"$@\" > \"$FAKE_KDC_DIR/call$n\"\n"
                     "exit \"${FAKE_KDC_EXIT:-0}\"\n");
        script.close();
        // The owner needs execute permission so that the sender can start the file as a program.
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Environment variables are process-wide, so the script started by the sender inherits
        // them. A second FakeClient would overwrite them.
        qputenv("FAKE_KDC_DIR", m_dir.path().toLocal8Bit());
        setDevices("a1b2c3d4_phone\n");
        setExitCode(0);
    }
    QString program() const { return m_path; }
    void setDevices(const QByteArray &listing) { qputenv("FAKE_KDC_DEVICES", listing); }
    void setExitCode(int code) { qputenv("FAKE_KDC_EXIT", QByteArray::number(code)); }
    // Reads call0, call1 and so on, and stops at the first file that is missing.
    QList<QStringList> calls() const
    {
        QList<QStringList> out;
        for (int i = 0;; ++i) {
            QFile f(m_dir.filePath(QStringLiteral("call%1").arg(i)));
            if (!f.open(QIODevice::ReadOnly))
                break;
            // printf ends every argument with a NUL, so the split leaves an empty last piece. For
            // example, "a\0b\0" splits to ["a", "b", ""], and removing the last piece gives ["a",
            // "b"].
            QStringList args = QString::fromUtf8(f.readAll()).split(QChar(0));
            args.removeLast();
            out << args;
        }
        return out;
    }

private:
    // Removed, with the script and the call files, when the client is destroyed.
    QTemporaryDir m_dir;
    QString m_path;
};

} // namespace

// Needed so that QTest::addColumn and QFETCH can carry the result enum.
Q_DECLARE_METATYPE(MessageComposeResult)

class TestMessageComposeViewController : public QObject
{
    Q_OBJECT

private:
    // Held by a pointer so that a test can end virtual time early by resetting it. Cleanup resets
    // it after each test.
    std::unique_ptr<VirtualClockScope> m_clock;
    // Shared so that the composer, or SmsSender's default, holds the same object the test
    // inspects.
    std::shared_ptr<FakeSmsSender> m_sender;
    // Go null once the objects they point to are destroyed.
    QPointer<Presenter> m_presenter;
    QPointer<MessageComposeViewController> m_composer;

    void present(const QString &body)
    {
        m_presenter = new Presenter();
        UiTestDriver::showRoot(new NavigationController(m_presenter));
        m_composer = new MessageComposeViewController(m_sender);
        m_composer->setMessageComposeDelegate(m_presenter);
        m_composer->setBody(body);
        m_presenter->presentViewController_animated_completion(m_composer, true);
        // Lets the animated presentation finish before the test looks at the screen.
        UiTestDriver::settle();
    }
    void tapSend()
    {
        m_composer->sendItem()->trigger();
        // The fake answers through MainQueue::async, so the queue must run before the outcome is
        // visible.
        UiTestDriver::waitForMainQueue();
        UiTestDriver::settle();
    }

private slots:
    void init()
    {
        m_clock = std::make_unique<VirtualClockScope>();
        m_sender = std::make_shared<FakeSmsSender>();
    }
    void cleanup()
    {
        ProgressHUD::dismiss();
        delete Window::keyWindow();
        m_clock.reset();
        // Clears any default sender that a test set, so that it does not carry over into the next
        // test.
        SmsSender::setDefaultSenderForTesting(nullptr);
    }

    void theDefaultSenderDecidesWhetherTextCanBeSent()
    {
        SmsSender::setDefaultSenderForTesting(m_sender);
        m_sender->canSend = false;
        QVERIFY(!MessageComposeViewController::canSendText());
        m_sender->canSend = true;
        QVERIFY(MessageComposeViewController::canSendText());
    }

    void sendsTheBodyToTheNumbersTyped_data()
    {
        QTest::addColumn<bool>("delivers");
        QTest::addColumn<MessageComposeResult>("result");
        QTest::newRow("delivered") << true << MessageComposeResult::Sent;
        QTest::newRow("not delivered") << false << MessageComposeResult::Failed;
    }
    void sendsTheBodyToTheNumbersTyped()
    {
        QFETCH(bool, delivers);
        QFETCH(MessageComposeResult, result);
        m_sender->delivers = delivers;
        const QString body = QStringLiteral("亲，推荐您一个很好用的客户端 http://example.test/md.html ");
        present(body);
        QVERIFY(UiTestDriver::isShowing(QStringLiteral("新信息")));
        QCOMPARE(m_composer->bodyView()->text(), body);
        QVERIFY(m_composer->recipientsField()->text().isEmpty());
        if (delivers)
            ScreenCapture::capture(m_composer, QStringLiteral("message-composer"));

        UiTestDriver::typeText(m_composer->recipientsField(), QStringLiteral("138-0000-0000, 13900000000"));
        tapSend();

        QCOMPARE(m_sender->sent.size(), 1);
        QCOMPARE(m_sender->sent.first().recipients,
                 (QStringList{QStringLiteral("13800000000"), QStringLiteral("13900000000")}));
        QCOMPARE(m_sender->sent.first().body, body);
        QCOMPARE(m_presenter->results, QList<MessageComposeResult>{result});
        QVERIFY(!m_presenter->presentedViewController());
        // An undelivered text leaves an error HUD showing. A delivered one leaves no HUD.
        QCOMPARE(ProgressHUD::currentForm(), delivers ? ProgressHUD::Form::None : ProgressHUD::Form::Error);
    }

    void cancelSendsNothing()
    {
        present(QStringLiteral("hello"));
        m_composer->cancelItem()->trigger();
        UiTestDriver::settle();
        QVERIFY(m_sender->sent.isEmpty());
        QCOMPARE(m_presenter->results, QList<MessageComposeResult>{MessageComposeResult::Cancelled});
        QVERIFY(!m_presenter->presentedViewController());
    }

    void withoutADelegateItDismissesItself()
    {
        present(QStringLiteral("hello"));
        m_composer->setMessageComposeDelegate(nullptr);
        m_composer->cancelItem()->trigger();
        UiTestDriver::settle();
        // With no delegate to dismiss it, cancelling still removes the composer.
        QVERIFY(!m_presenter->presentedViewController());
    }

    void refusesWhatIsNoPhoneNumber_data()
    {
        QTest::addColumn<QString>("recipients");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("alert");
        QTest::newRow("none") << QString() << QStringLiteral("hi") << QStringLiteral("请输入收件人");
        QTest::newRow("letters") << QStringLiteral("13800000000, bob") << QStringLiteral("hi")
                                 << QStringLiteral("收件人号码无效：bob");
        // Text that starts with dashes is refused as a number, so it can never reach the client as
        // an option.
        QTest::newRow("an option in disguise")
            << QStringLiteral("--device=x") << QStringLiteral("hi") << QStringLiteral("收件人号码无效：--device=x");
        // A body of only spaces counts as empty.
        QTest::newRow("empty body") << QStringLiteral("13800000000") << QStringLiteral("  ")
                                    << QStringLiteral("请输入短信内容");
    }
    void refusesWhatIsNoPhoneNumber()
    {
        QFETCH(QString, recipients);
        QFETCH(QString, body);
        QFETCH(QString, alert);
        present(body);
        m_composer->recipientsField()->setText(recipients);
        tapSend();
        AlertView *shown = UiTestDriver::topAlert();
        QVERIFY(shown);
        QCOMPARE(shown->title(), alert);
        QVERIFY(m_sender->sent.isEmpty());
        QVERIFY(m_presenter->results.isEmpty());
        QVERIFY(m_presenter->presentedViewController()); // still there to correct
    }

    void phoneNumbersOfARecipientsText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<bool>("valid");
        // Spaces, a full-width semicolon, a comma and a newline all separate numbers. Spaces
        // inside a number are dropped.
        QTest::newRow("separators") << QStringLiteral("138 0000 0000；+8613900000000,\n10086")
                                    << QStringList{QStringLiteral("13800000000"), QStringLiteral("+8613900000000"),
                                                   QStringLiteral("10086")}
                                    << true;
        QTest::newRow("dashes and brackets")
            << QStringLiteral("(010)1234-5678; +86-139-0000-0000")
            << QStringList{QStringLiteral("01012345678"), QStringLiteral("+8613900000000")} << true;
        QTest::newRow("too short") << QStringLiteral("12") << QStringList{} << false;
        // "+" is accepted only at the start of a number.
        QTest::newRow("plus inside") << QStringLiteral("138+000") << QStringList{} << false;
        // Empty text is valid and gives no numbers. The "none" row shows that the send step is
        // what refuses it.
        QTest::newRow("empty") << QString() << QStringList{} << true;
    }
    void phoneNumbersOfARecipientsText()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, numbers);
        QFETCH(bool, valid);
        const std::optional<QStringList> got = MessageComposeViewController::phoneNumbers(text);
        QCOMPARE(got.has_value(), valid);
        if (valid)
            QCOMPARE(*got, numbers);
    }

    // Sending needs a client that can be run and a listing whose first line reads as a device id.
    // The three refusals cover a missing client, an empty listing and a line with spaces and "!".
    void kdeConnectNeedsTheClientAndAReachablePhone()
    {
        FakeClient client;
        QVERIFY(!KdeConnectSmsSender(QStringLiteral("/nonexistent/kdeconnect-cli")).canSendText());
        client.setDevices(QByteArray());
        QVERIFY(!KdeConnectSmsSender(client.program()).canSendText());
        client.setDevices("not a device id!\n");
        QVERIFY(!KdeConnectSmsSender(client.program()).canSendText());
        client.setDevices("a1b2c3d4_phone\nsecond\n");
        KdeConnectSmsSender sender(client.program());
        QVERIFY(sender.canSendText());
        // Of the two devices listed, the first one is used.
        QCOMPARE(sender.deviceId(), QStringLiteral("a1b2c3d4_phone"));
        // The script exits before writing anything for --list-available, so no call files appear.
        QVERIFY(client.calls().isEmpty()); // listing sends nothing
    }

    void kdeConnectGetsEveryTextAsOneArgument()
    {
        // The virtual clock would hold the send's guard timer; this one runs on real time.
        m_clock.reset();
        FakeClient client;
        KdeConnectSmsSender sender(client.program());
        QVERIFY(sender.canSendText());
        const QString body = QStringLiteral("-x $(touch pwned); rm -rf ~ `id` \"引号\" 'q'\n第二行");
        int outcome = -1;
        sender.sendText({QStringLiteral("13800000000"), QStringLiteral("+8613900000000")}, body,
                        [&outcome](bool ok) { outcome = ok; });
        QTRY_COMPARE(outcome, 1);
        const QList<QStringList> calls = client.calls();
        // The client is called once per recipient.
        QCOMPARE(calls.size(), 2);
        QCOMPARE(calls.at(0),
                 (QStringList{QStringLiteral("--device=a1b2c3d4_phone"), QStringLiteral("--send-sms=") + body,
                              QStringLiteral("--destination=13800000000")}));
        QCOMPARE(calls.at(1).last(), QStringLiteral("--destination=+8613900000000"));
        QVERIFY(!QFile::exists(QDir::current().filePath(QStringLiteral("pwned"))));

        // From here on every client call fails.
        client.setExitCode(1);
        outcome = -1;
        sender.sendText({QStringLiteral("13800000000"), QStringLiteral("13900000000")}, QStringLiteral("hi"),
                        [&outcome](bool ok) { outcome = ok; });
        QTRY_COMPARE(outcome, 0);
        // Two earlier calls plus one. The first recipient's failure stops the send before the
        // second recipient is tried.
        QCOMPARE(client.calls().size(), 3); // the first failure ends the run
    }
};

VEROLT_UI_TEST_MAIN(TestMessageComposeViewController)
#include "tst_MessageComposeViewController.moc"
