// Evaluating an order: the word for each score, the quick phrases below the top score,
// what is sent, and what each answer does to the screen.
#include "OrdersTestSupport.h"
#include "ScreenCapture.h"
#include "TestWorld.h"
#include "orders/EvaluateViewController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/dialogs/AlertView.h"
#include "platform/ui/navigation/BarButtonItem.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/navigation/NavigationItem.h"
#include "platform/ui/navigation/Window.h"
#include "ui/RatingView.h"
#include "ui/UIPlaceHolderTextView.h"

#include <QtTest>

using namespace orderstest;

// Each slot gets its own world, sign-in and freshly pushed screen, because init builds all three
// before every test and cleanup drops them afterwards.
class TestEvaluateViewController : public QObject
{
    Q_OBJECT

private:
    // Owns the recording server, the sign-in state and the clock for one test; cleanup resets it
    // so no request or reply carries over into the next test.
    std::unique_ptr<TestWorld> m_world;
    // QPointer rather than a raw pointer, so the test can still compare against the screen or
    // stack after a pop may have deleted it.
    QPointer<NavigationController> m_nav;
    QPointer<EvaluateViewController> m_screen;

    RecordingServer &server() { return m_world->server(); }
    // Counts the submit requests that reached the recording server; tests compare it with 1 to
    // prove that exactly one request went out.
    int sent() { return server().count(QStringLiteral("submitEvaluate.do")); }
    // Reads one named field of the most recent submit request, such as score, content or orderID.
    QString sentValue(const QString &key) { return server().lastValue(QStringLiteral("submitEvaluate.do"), key); }

    void open()
    {
        // A plain root sits under the screen so a pop has somewhere to go; the refused-evaluation
        // test expects the stack to fall back to this one controller.
        m_nav = new NavigationController(new ViewController);
        UiTestDriver::showRoot(m_nav);
        m_screen = new EvaluateViewController;
        // 20001 is the order ID the submission test later expects to find in the orderID field.
        m_screen->setOrderID(QStringLiteral("20001"));
        m_nav->pushViewController_animated(m_screen, true);
        // Lets the animated push finish before any test touches the screen or its views.
        UiTestDriver::settle();
    }

    void rate(int level)
    {
        // As a touch would: the stars show the level and tell the screen.
        m_screen->ratingView()->displayRating(level);
    }

    Button *phrase(int index)
    {
        // Tag 0 is every view's default, so the buttons are looked for among the panel's own.
        for (View *v : m_screen->shortcutView()->subviews()) {
            // qobject_cast skips subviews that are not buttons, such as labels, and the loop
            // returns nullptr when no button carries the tag.
            if (auto *b = qobject_cast<Button *>(v); b && b->tag() == index)
                return b;
        }
        return nullptr;
    }

    // Reports whether the driver could tap the right bar button, so every caller wraps it in
    // QVERIFY.
    bool submit() { return UiTestDriver::tapBarButtonItem(m_screen->navigationItem()->rightBarButtonItem()); }

private slots:
    void init()
    {
        useAppBarColours();
        // Recording mode is what lets server() count requests and read their fields back.
        m_world = std::make_unique<TestWorld>(TestWorld::Recording);
        m_world->signIn();
        open();
    }

    void cleanup()
    {
        // Drains queued main-thread work while the world still exists, so nothing queued runs
        // against a world that is already gone.
        UiTestDriver::waitForMainQueue();
        m_world.reset();
    }

    void theWordForEachScore_data()
    {
        QTest::addColumn<float>("score");
        QTest::addColumn<QString>("word");
        // Rows 2.9 and 3 sit on either side of the step between the two lowest words, 10 shares
        // the top word with 9, and 11 and -1 fall outside the scale and expect an empty string.
        QTest::newRow("0") << 0.0f << QStringLiteral("非常不满意");
        QTest::newRow("2.9") << 2.9f << QStringLiteral("非常不满意");
        QTest::newRow("3") << 3.0f << QStringLiteral("不满意");
        QTest::newRow("5") << 5.0f << QStringLiteral("一般");
        QTest::newRow("7") << 7.0f << QStringLiteral("满意");
        QTest::newRow("9") << 9.0f << QStringLiteral("非常满意");
        QTest::newRow("10") << 10.0f << QStringLiteral("非常满意");
        QTest::newRow("11") << 11.0f << QString();
        QTest::newRow("-1") << -1.0f << QString();
    }
    void theWordForEachScore()
    {
        QFETCH(float, score);
        QFETCH(QString, word);
        QCOMPARE(EvaluateViewController::wordForScore(score), word);
    }

    void submittingAtOnceSendsTheTopScoreAndItsWord()
    {
        // No rating has been given yet, so the screen opens on the top score: its word is already
        // shown and no phrase panel exists.
        QCOMPARE(m_screen->msgLabel()->text(), QStringLiteral("非常满意"));
        QVERIFY(!m_screen->shortcutView());
        ScreenCapture::capture(m_screen, QStringLiteral("EvaluateViewController-top-score"));
        // The reply is registered before the tap so that the request finds it waiting; result 1 is
        // the accepted answer.
        server().reply(QStringLiteral("submitEvaluate.do"), QJsonObject{{"result", 1}});
        QVERIFY(submit());
        QVERIFY(waitFor([&] { return sent() == 1; }));
        QCOMPARE(sentValue(QStringLiteral("score")), QStringLiteral("10"));
        QCOMPARE(sentValue(QStringLiteral("content")), QStringLiteral("非常满意"));
        QCOMPARE(sentValue(QStringLiteral("orderID")), QStringLiteral("20001"));
        // Accepted: the screen leaves without a word.
        QVERIFY(waitFor([&] { return m_nav->topViewController() != m_screen; }));
        QVERIFY(!UiTestDriver::topAlert());
    }

    void phrasesAreAddedBelowTheTopScoreAndTheTextSurvivesGoingBack()
    {
        // Any score below the top one creates the phrase panel; 7 is used here, and 9 in the next
        // test.
        rate(7);
        QCOMPARE(m_screen->msgLabel()->text(), QStringLiteral("满意"));
        QVERIFY(m_screen->shortcutView());
        // With the panel shown, the text view sits at y 140; without it, it sits at y 60, 80
        // points higher, as checked after returning to 10.
        QCOMPARE(m_screen->placeHolderView()->frame(), QRectF(10, 140, 300, 90));
        QVERIFY(UiTestDriver::tap(phrase(1)));
        QVERIFY(UiTestDriver::tap(phrase(0)));
        // Phrases are joined with 、 in the order they are tapped, so phrase 1 comes first here
        // even though its tag is higher.
        QCOMPARE(m_screen->placeHolderView()->text(), QStringLiteral("态度不好、乱收费"));
        ScreenCapture::capture(m_screen, QStringLiteral("EvaluateViewController-phrases"));

        // Going back to the top score removes the panel but keeps the text, which is then sent as
        // the content.
        rate(10);
        QVERIFY(!m_screen->shortcutView());
        QCOMPARE(m_screen->placeHolderView()->frame(), QRectF(10, 60, 300, 90));
        server().reply(QStringLiteral("submitEvaluate.do"), QJsonObject{{"result", 1}});
        QVERIFY(submit());
        QVERIFY(waitFor([&] { return sent() == 1; }));
        QCOMPARE(sentValue(QStringLiteral("content")), QStringLiteral("态度不好、乱收费"));
    }

    void typedTextThenAPhrase()
    {
        rate(9);
        QVERIFY(m_screen->shortcutView());
        UiTestDriver::typeText(m_screen->placeHolderView(), QStringLiteral("迟到"));
        QVERIFY(UiTestDriver::tap(phrase(3)));
        // Typed text keeps its place and the phrase follows it after the same separator.
        QCOMPARE(m_screen->placeHolderView()->text(), QStringLiteral("迟到、开车技术不好"));
    }

    // Typing lifts the view out of the keyboard's way; it comes back when typing ends.
    void theViewMovesBackWhenTypingEnds()
    {
        rate(5);
        const QRectF before = m_screen->view()->frame();
        // A positive top proves there is an offset for typing to take away.
        QVERIFY(before.top() > 0);
        UiTestDriver::typeText(m_screen->placeHolderView(), QStringLiteral("好"));
        UiTestDriver::settle();
        QCOMPARE(m_screen->view()->frame().topLeft(), QPointF(0, 0));
        // endEditing(true) ends typing whatever the current state, and the frame must then match
        // the one taken before typing exactly.
        m_screen->view()->endEditing(true);
        UiTestDriver::settle();
        QCOMPARE(m_screen->view()->frame(), before);
    }

    void aRefusedEvaluationShowsTheOnceOnlyAlertAndLeaves_data()
    {
        QTest::addColumn<QByteArray>("reply");
        // Two shapes of refusal, a number and a numeric text, are both expected to raise the same
        // alert.
        QTest::newRow("result 0") << QByteArray(R"({"result":0})");
        QTest::newRow("result 2 as text") << QByteArray(R"({"result":"2"})");
    }
    void aRefusedEvaluationShowsTheOnceOnlyAlertAndLeaves()
    {
        QFETCH(QByteArray, reply);
        server().reply(QStringLiteral("submitEvaluate.do"), reply);
        QVERIFY(submit());
        QVERIFY(waitFor([&] { return UiTestDriver::topAlert() != nullptr; }));
        AlertView *alert = UiTestDriver::topAlert();
        QCOMPARE(alert->title(), QStringLiteral("温馨提醒：抱歉！每条订单只能评价一次！"));
        // The screen waits for the alert to be dismissed before it leaves.
        QCOMPARE(m_nav->topViewController(), m_screen.data());
        QVERIFY(UiTestDriver::tapAlertButton(alert, 0));
        UiTestDriver::settle();
        QCOMPARE(m_nav->viewControllers().size(), 1);
    }

    void noReplyKeepsTheScreenAndTheText()
    {
        // Fail gives the request no reply at all, which brings up the retry alert instead of the
        // once-only one.
        server().fail(QStringLiteral("submitEvaluate.do"));
        rate(3);
        UiTestDriver::typeText(m_screen->placeHolderView(), QStringLiteral("太慢"));
        QVERIFY(submit());
        QVERIFY(waitFor([&] { return UiTestDriver::topAlert() != nullptr; }));
        QCOMPARE(UiTestDriver::topAlert()->title(), QStringLiteral("温馨提醒：评价提交失败，请稍后再试。"));
        QVERIFY(UiTestDriver::tapAlertButton(UiTestDriver::topAlert(), 0));
        UiTestDriver::settle();
        QCOMPARE(m_nav->topViewController(), m_screen.data());
        QCOMPARE(m_screen->placeHolderView()->text(), QStringLiteral("太慢"));
        // Submit is enabled again after the failure, so the customer can send the kept text once
        // more.
        QVERIFY(m_screen->navigationItem()->rightBarButtonItem()->isEnabled());
    }

    void submitIsOffWhileTheRequestRuns()
    {
        // Result 0 ends in an alert, and that alert is the sign here that the request has
        // finished.
        server().reply(QStringLiteral("submitEvaluate.do"), QJsonObject{{"result", 0}});
        // Calling the handler directly, instead of tapping, means the disabled button cannot block
        // the second call, so a count of 1 shows that the handler itself refuses to send twice.
        m_screen->handleSubmitBtn();
        QVERIFY(!m_screen->navigationItem()->rightBarButtonItem()->isEnabled());
        m_screen->handleSubmitBtn();
        QVERIFY(waitFor([&] { return UiTestDriver::topAlert() != nullptr; }));
        QCOMPARE(sent(), 1);
    }

    // The customer went on to another screen before the answer came.
    void aLateAnswerDoesNotPopAnotherScreen()
    {
        // Result 1 would normally pop the screen, but another screen is pushed before the answer
        // arrives.
        server().reply(QStringLiteral("submitEvaluate.do"), QJsonObject{{"result", 1}});
        m_screen->handleSubmitBtn();
        auto *next = new ViewController;
        m_nav->pushViewController_animated(next, false);
        QVERIFY(waitFor([&] { return sent() == 1; }));
        UiTestDriver::settle();
        QCOMPARE(m_nav->topViewController(), next);
        // Root, evaluation screen and the new screen are all still there: the late answer popped
        // nothing.
        QCOMPARE(m_nav->viewControllers().size(), 3);
    }
};

VEROLT_UI_TEST_MAIN(TestEvaluateViewController)
#include "tst_EvaluateViewController.moc"
