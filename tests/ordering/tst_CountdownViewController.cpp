// The dispatch countdown as the customer lives it: the ring counting down, a poll every
// five seconds, and the one report that a status list, the give-up at -5 or a
// cancellation leads to, closing with the creator's notification.
#include "ScreenCapture.h"
#include "TestWorld.h"
#include "UiTestDriver.h"
#include "config/Settings.h"
#include "core/LogCapture.h"
#include "net/DriverAPI.h"
#include "ordering/CountdownView.h"
#include "ordering/CountdownViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/UrlOpener.h"
#include "platform/foundation/UrlSession.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/core/Layer.h"
#include "platform/ui/core/View.h"
#include "platform/ui/dialogs/ActionSheet.h"
#include "platform/ui/dialogs/AlertView.h"
#include "platform/ui/dialogs/ProgressHUD.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/navigation/Window.h"

#include "OrderingQuery.h"

#include <QPointer>
#include <QtTest>

namespace {

// Presents CountdownViewController in a navigation controller over a plain root, as the driver
// centre does, in a Recording TestWorld. The server answers getOrdersStatus.do from a script and
// cancelOrders.do from a set reply, keeping every URL. The virtual clock moves one second at a
// time, and each poll's request and answer are matched through log lines. Posts of
// kDriverCenterBackNotification and every URL opened are recorded. From 60 a poll runs every five
// seconds, at 55 down to 0, giving 12 polls; the give-up comes at -5, after 65 seconds.
const QString kBusyDot = QStringLiteral("温馨提醒：司机正在忙碌中，请选择其他司机或拨打客服电话，当前订单将自动取消.");
// This differs from kBusyDot only in its closing stop. The give-up sheet uses this one, while a
// busy status uses kBusyDot.
const QString kBusyFullStop =
    QStringLiteral("温馨提醒：司机正在忙碌中，请选择其他司机或拨打客服电话，当前订单将自动取消。");
const QString kDispatched = QStringLiteral("温馨提醒：您的订单已成功派发司机！");

// Answers the two requests of the screen from scripted bodies, keeping every URL.
// Status polls take the next scripted body, the last one repeating.
QByteArray status(const QByteArray &value)
{
    // Wraps a JSON fragment as the orderIDsStatus value of a result-1 body. status("\"1,0\"")
    // gives a text list, status("1") a number and status("null") a null.
    return R"({"result":1,"orderIDsStatus":)" + value + "}";
}

} // namespace

class TestCountdownViewController : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestWorld> m_world;
    // Both point into m_world and are valid only until cleanup resets it.
    VirtualClockScope *m_clock = nullptr;
    RecordingServer *m_server = nullptr;
    std::unique_ptr<LogCapture> m_log;
    // The objects of each posted notification, as text.
    QStringList m_posted;
    QStringList m_opened;
    QPointer<ViewController> m_root;
    // QPointer lets a slot see the screen being deleted.
    QPointer<CountdownViewController> m_screen;

    // The polls get these answers in turn, and the last one from then on; a null
    // answer fails the poll.
    void script(const QList<QByteArray> &statuses)
    {
        const QString op = QStringLiteral("getOrdersStatus.do");
        // All but the last answer are queued in order, with a null answer queued as a failure. The
        // last becomes the standing reply: {a, b, c} gives a, b, then c for every later poll.
        for (qsizetype i = 0; i + 1 < statuses.size(); ++i)
            m_server->queue(op,
                            statuses[i].isNull() ? InterceptedReply::fail() : InterceptedReply::respond(statuses[i]));
        m_server->reply(op, statuses.last());
    }

    int logCount(const QString &prefix) const
    {
        int n = 0;
        for (const QString &line : m_log->lines())
            n += line.startsWith(prefix) ? 1 : 0;
        return n;
    }

    // Presents the countdown as the driver centre does.
    void present(const QString &ids = QStringLiteral("20001"))
    {
        m_root = new ViewController;
        UiTestDriver::showRoot(m_root);
        // The screen is given the order IDs and the notification it posts on leaving.
        m_screen = new CountdownViewController(ids, kDriverCenterBackNotification);
        m_root->presentViewController_animated_completion(new NavigationController(m_screen), false);
        UiTestDriver::settle(0.5);
        QVERIFY(m_screen->cCountdownView());
    }

    // Moves the clock one second at a time, letting each poll's answer land.
    void advanceSeconds(int seconds)
    {
        for (int i = 0; i < seconds; ++i) {
            // If this second logged a new poll URL, the loop waits until that poll's answer is
            // logged too, so replies stay in step with the clock.
            const int before = logCount(QStringLiteral("检测订单状态 url = "));
            Clock::advance(1000);
            if (logCount(QStringLiteral("检测订单状态 url = ")) > before)
                QVERIFY(QTest::qWaitFor([&] { return logCount(QStringLiteral("订单状态 dic = ")) > before; }, 5000));
            UiTestDriver::waitForMainQueue();
        }
    }

    bool waitForLog(const QString &prefix, int count = 1)
    {
        // Succeeds once at least count lines start with prefix, within five seconds.
        const bool ok = QTest::qWaitFor([&] { return logCount(prefix) >= count; }, 5000);
        UiTestDriver::waitForMainQueue();
        return ok;
    }

    // The cancellation's report is the state the customer waits for.
    AlertView *waitForAlert()
    {
        // The main queue is drained inside the wait, since the alert is shown there after the
        // reply.
        if (!QTest::qWaitFor(
                [] {
                    UiTestDriver::waitForMainQueue();
                    return UiTestDriver::topAlert() != nullptr;
                },
                5000))
            return nullptr;
        return UiTestDriver::topAlert();
    }

    qint64 secondsLeft() const { return m_screen->cCountdownView()->cTimerInteger(); }
    // The ring's timer stays valid while the countdown runs.
    bool counting() const { return m_screen->cCountdownView()->cCountTimer()->isValid(); }

private slots:
    void init()
    {
        m_world = std::make_unique<TestWorld>(TestWorld::Recording);
        m_clock = &m_world->clock;
        m_server = &m_world->server();
        m_log = std::make_unique<LogCapture>();
        m_posted.clear();
        m_opened.clear();
        NotificationCenter::defaultCenter().addObserver(
            this, kDriverCenterBackNotification, [this](const Notification &n) { m_posted << n.object.toString(); });
        // The recorder keeps each URL and reports the open as successful.
        UrlOpener::setRecorderForTesting([this](const QString &url) {
            m_opened << url;
            return true;
        });
        // Signed in, so every request carries the phone and token the query checks expect.
        m_world->signIn();
        // The address the ring screen shows.
        DriverAPI::sharedInstance().setDLocationStr(QStringLiteral("西湖区文三路"));
    }

    void cleanup()
    {
        // Lets any reply still in flight land before the world and its server go.
        QTest::qWait(20);
        UiTestDriver::waitForMainQueue();
        m_world.reset();
        NotificationCenter::defaultCenter().removeObserver(this);
        UrlOpener::setRecorderForTesting(nullptr);
        m_log.reset();
    }

    void showsTheRingAndTheOrder()
    {
        script({status("\"0\"")});
        present();
        QCOMPARE(m_screen->title(), QStringLiteral("下单倒计时"));
        QCOMPARE(m_screen->cCountdownView()->cTimeLabel()->text(), QStringLiteral("60"));
        QVERIFY(m_screen->cCountdownView()->ringView()->layer()->animationKeys().contains(QStringLiteral("rotation")));
        QVERIFY(UiTestDriver::isShowing(QStringLiteral("服务时间")));
        QVERIFY(UiTestDriver::isShowing(QStringLiteral("西湖区文三路")));
        QVERIFY(UiTestDriver::isShowing(QStringLiteral("正在发送订单,请稍后...")));
        // After seven seconds the label reads 53, and only the poll at five seconds has run.
        advanceSeconds(7);
        QCOMPARE(m_screen->cCountdownView()->cTimeLabel()->text(), QStringLiteral("53"));
        ScreenCapture::capture(m_screen, QStringLiteral("countdown"));
        QCOMPARE(m_server->urls(QStringLiteral("getOrdersStatus.do")).size(), 1);
        QVERIFY(m_server->urls(QStringLiteral("getOrdersStatus.do"))
                    .first()
                    .query()
                    .contains(QStringLiteral("orderIDs=20001")));
    }

    void givesUpAtMinusFiveAfterTwelvePolls()
    {
        script({status("\"0\"")});
        present(QStringLiteral("20001,20002"));
        // At 64 seconds all 12 polls have run and the label stops at 0, with no sheet yet.
        advanceSeconds(64);
        QCOMPARE(m_server->urls(QStringLiteral("getOrdersStatus.do")).size(), 12);
        QCOMPARE(m_screen->cCountdownView()->cTimeLabel()->text(), QStringLiteral("0"));
        QVERIFY(!UiTestDriver::topActionSheet());
        // At -5 the give-up sheet appears.
        advanceSeconds(1);
        ActionSheet *sheet = UiTestDriver::topActionSheet();
        QVERIFY(sheet);
        QCOMPARE(sheet->title(), kBusyFullStop);
        QCOMPARE(sheet->buttonTitleAtIndex(0), QStringLiteral("客服电话:400-000-0000"));
        QCOMPARE(sheet->buttonTitleAtIndex(1), QStringLiteral("关闭"));
        // Twenty more seconds bring no poll and no second sheet, and nothing is posted while the
        // sheet waits.
        advanceSeconds(20);
        QCOMPARE(m_server->urls(QStringLiteral("getOrdersStatus.do")).size(), 12);
        QCOMPARE(ActionSheet::visibleActionSheets().size(), 1);
        QVERIFY(m_posted.isEmpty());
    }

    // The time runs out after polls that found some drivers taking the order: the
    // give-up sheet says how many; "关闭" then cancels the rest. Every value of both
    // requests as the server gets it.
    void theGiveUpSaysHowManyAcceptedAndCancelsTheRest_data()
    {
        // The title counts the "1" entries: "1,0,1" gives 2. With no "1", the busy text is shown.
        QTest::addColumn<QByteArray>("statuses");
        QTest::addColumn<QString>("title");
        QTest::newRow("one of two") << QByteArray("1,0") << "温馨提醒：当前1个司机已成功接单，剩余订单将自动取消。";
        QTest::newRow("two of three") << QByteArray("1,0,1") << "温馨提醒：当前2个司机已成功接单，剩余订单将自动取消。";
        QTest::newRow("none, one busy") << QByteArray("2,0") << kBusyFullStop;
        QTest::newRow("all waiting") << QByteArray("0,0") << kBusyFullStop;
    }
    void theGiveUpSaysHowManyAcceptedAndCancelsTheRest()
    {
        QFETCH(QByteArray, statuses);
        QFETCH(QString, title);
        script({status('"' + statuses + '"')});
        // The cancel reply says every order was cancelled, so the alert reports success.
        m_server->reply(QStringLiteral("cancelOrders.do"), R"({"result":2,"orderIDsStatus":"2,2"})");
        present(QStringLiteral("20001,20002"));
        advanceSeconds(65);
        ActionSheet *sheet = UiTestDriver::topActionSheet();
        QVERIFY(sheet);
        QCOMPARE(sheet->title(), title);
        // Button 1, "关闭", cancels the remaining orders.
        QVERIFY(UiTestDriver::tapActionSheetButton(sheet, 1));
        AlertView *cancelled = waitForAlert();
        QVERIFY(cancelled);
        QCOMPARE(cancelled->title(), QStringLiteral("温馨提醒：当前订单已成功取消。"));

        using namespace OrderingQuery;
        const QList<QUrl> polls = m_server->urls(QStringLiteral("getOrdersStatus.do"));
        QCOMPARE(polls.size(), 12);
        // Every poll carries exactly ver, the order IDs and the token; the cancel adds the phone
        // and the agent ID.
        for (const QUrl &poll : polls)
            QCOMPARE(items(poll),
                     (Items{{"ver", ver()}, {"orderIDs", "20001,20002"}, {"protocol", TestFixtures::kToken}}));
        const QList<QUrl> cancels = m_server->urls(QStringLiteral("cancelOrders.do"));
        QCOMPARE(cancels.size(), 1);
        QCOMPARE(items(cancels.first()), (Items{{"ver", ver()},
                                                {"orderIDs", "20001,20002"},
                                                {"clientTel", TestFixtures::kTel},
                                                {"agentID", AgentID},
                                                {"protocol", TestFixtures::kToken}}));
    }

    // Each scripted list of replies, one per poll, and what the customer ends up with.
    void reportsTheStatus_data()
    {
        // polls is how many polls run in five seconds per poll, and code is the expected
        // notification object. A "1" in the list gives the dispatched alert. An all-"2" list gives
        // the busy sheet. A mixed list of "1" and "0", blanks, null, a failed reply and non-JSON
        // all keep it counting.
        QTest::addColumn<QList<QByteArray>>("replies");
        QTest::addColumn<int>("polls");
        QTest::addColumn<QString>("report"); // "alert", "sheet" or "" (still counting)
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("code");
        QTest::newRow("dispatched") << QList<QByteArray>{status("\"1\"")} << 1 << "alert" << kDispatched << "1";
        QTest::newRow("number 1") << QList<QByteArray>{status("1")} << 1 << "alert" << kDispatched << "1";
        QTest::newRow("busy") << QList<QByteArray>{status("\"2\"")} << 1 << "sheet" << kBusyDot << "";
        QTest::newRow("late dispatch") << QList<QByteArray>{status("\"0\""), status("\"0,0\""), status("\"1\"")} << 3
                                       << "alert" << kDispatched << "1";
        QTest::newRow("half decided") << QList<QByteArray>{status("\"1,0\"")} << 2 << ""
                                      << ""
                                      << "";
        QTest::newRow("blank waiting") << QList<QByteArray>{status("\"0, 0\"")} << 2 << ""
                                       << ""
                                       << "";
        QTest::newRow("null") << QList<QByteArray>{status("null")} << 2 << ""
                              << ""
                              << "";
        QTest::newRow("no reply") << QList<QByteArray>{QByteArray()} << 2 << ""
                                  << ""
                                  << "";
        QTest::newRow("not json") << QList<QByteArray>{QByteArray("<html>")} << 2 << ""
                                  << ""
                                  << "";
        QTest::newRow("decided, one taken")
            << QList<QByteArray>{status("\"1,2\"")} << 1 << "alert" << kDispatched << "1";
        QTest::newRow("decided, none taken") << QList<QByteArray>{status("\"2,2\"")} << 1 << "sheet" << kBusyDot << "";
    }
    void reportsTheStatus()
    {
        QFETCH(QList<QByteArray>, replies);
        QFETCH(int, polls);
        QFETCH(QString, report);
        QFETCH(QString, title);
        QFETCH(QString, code);
        script(replies);
        present();
        // Five seconds per expected poll.
        advanceSeconds(5 * polls);
        QCOMPARE(m_server->urls(QStringLiteral("getOrdersStatus.do")).size(), polls);
        if (report.isEmpty()) {
            QVERIFY(counting());
            QVERIFY(!UiTestDriver::topAlert() && !UiTestDriver::topActionSheet());
            QVERIFY(!ProgressHUD::isVisible());
            return;
        }
        QVERIFY(!counting());
        // The countdown has stopped, and its value must not move while the report is shown.
        const qint64 stoppedAt = secondsLeft();
        if (ProgressHUD::isVisible()) {
            // A decided list first says how many took it, then reports.
            QCOMPARE(ProgressHUD::currentStatus(),
                     QStringLiteral("温馨提醒：%1个司机已接受订单，请稍后。").arg(code == QLatin1String("1") ? 1 : 0));
            QVERIFY(!UiTestDriver::topAlert() && !UiTestDriver::topActionSheet());
            // Two seconds later the message has gone and the report is up.
            advanceSeconds(2);
            QVERIFY(!ProgressHUD::isVisible());
        }
        QCOMPARE(secondsLeft(), stoppedAt);
        QVERIFY(m_screen->cTag());
        if (report == QLatin1String("alert")) {
            AlertView *alert = UiTestDriver::topAlert();
            QVERIFY(alert);
            QCOMPARE(alert->title(), title);
            QVERIFY(UiTestDriver::tapAlertButton(alert, 0));
            // Tapping the alert posts the code and dismisses the presented navigation controller.
            QCOMPARE(m_posted, QStringList{code});
            UiTestDriver::settle(1);
            QVERIFY(!m_root->presentedViewController());
        } else {
            ActionSheet *sheet = UiTestDriver::topActionSheet();
            QVERIFY(sheet);
            QCOMPARE(sheet->title(), title);
            // The sheet posts nothing until one of its buttons is tapped.
            QVERIFY(m_posted.isEmpty());
        }
    }

    void aLateReplyAfterAReportShowsNothing()
    {
        script({status("\"2\""), status("\"1\"")});
        present();
        advanceSeconds(5);
        QVERIFY(UiTestDriver::topActionSheet());
        // A direct extra poll gets the standing "1" answer after the busy sheet is already up; it
        // is logged but adds no alert.
        m_screen->listenOrderStatus();
        QVERIFY(waitForLog(QStringLiteral("订单状态 dic = "), 2));
        QVERIFY(!UiTestDriver::topAlert());
        QCOMPARE(ActionSheet::visibleActionSheets().size(), 1);
    }

    void hotlineCancelsAndLeavesAtOnce()
    {
        script({status("\"2\"")});
        // This reply is logged as a failed cancel, yet the hotline path shows no alert for it.
        m_server->reply(QStringLiteral("cancelOrders.do"), R"({"result":1,"orderIDsStatus":"1"})");
        present(QStringLiteral("20001,20002"));
        advanceSeconds(5);
        // Button 0 opens the hotline, posts "2" at once without waiting for the cancel's reply,
        // and dismisses the screen.
        QVERIFY(UiTestDriver::tapActionSheetButton(UiTestDriver::topActionSheet(), 0));
        QCOMPARE(m_opened, QStringList{QStringLiteral("tel://4000000000")});
        QCOMPARE(m_posted, QStringList{QStringLiteral("2")});
        QVERIFY(waitForLog(QStringLiteral("订单取消结果 dic = ")));
        const QList<QUrl> cancels = m_server->urls(QStringLiteral("cancelOrders.do"));
        QCOMPARE(cancels.size(), 1);
        // The comma between the IDs arrives percent-encoded.
        QVERIFY(cancels.first().query().contains(QStringLiteral("orderIDs=20001%2C20002")));
        QVERIFY(logCount(QStringLiteral("订单取消失败")) == 1);
        UiTestDriver::settle(1);
        QVERIFY(!UiTestDriver::topAlert());
        QVERIFY(!m_root->presentedViewController());
        QCOMPARE(m_posted.size(), 1);
    }

    void closeCancelsAndReportsTheResult_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("title");
        // A "2" status means the order was cancelled. A "1" means it was taken meanwhile, which
        // counts as a failed cancel, as does an empty reply.
        QTest::newRow("cancelled") << QByteArray(R"({"result":2,"orderIDsStatus":"2"})")
                                   << "温馨提醒：当前订单已成功取消。";
        QTest::newRow("taken meanwhile") << QByteArray(R"({"result":2,"orderIDsStatus":"1"})")
                                         << "温馨提醒：当前订单取消失败。";
        QTest::newRow("no reply") << QByteArray() << "温馨提醒：当前订单取消失败。";
    }
    void closeCancelsAndReportsTheResult()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, title);
        script({status("\"2\"")});
        m_server->reply(QStringLiteral("cancelOrders.do"), reply);
        present();
        advanceSeconds(5);
        QVERIFY(UiTestDriver::tapActionSheetButton(UiTestDriver::topActionSheet(), 1));
        AlertView *alert = waitForAlert();
        QVERIFY(alert);
        QCOMPARE(alert->title(), title);
        // Nothing is posted until the alert's button is tapped; then "2" is posted.
        QVERIFY(m_posted.isEmpty());
        QVERIFY(UiTestDriver::tapAlertButton(alert, 0));
        QCOMPARE(m_posted, QStringList{QStringLiteral("2")});
    }

    void aReplyAfterTheScreenHasGoneChangesNothing()
    {
        script({status("\"1\"")});
        present();
        QPointer<CountdownView> ring = m_screen->cCountdownView();
        QPointer<Timer> timer = ring->cCountTimer();
        m_screen->listenOrderStatus();
        // The screen leaves before the "1" answer arrives; its timer stops at once.
        m_screen->handleBackItem();
        QVERIFY(!timer->isValid());
        QVERIFY(waitForLog(QStringLiteral("订单状态 dic = ")));
        UiTestDriver::settle(1);
        QVERIFY(!UiTestDriver::topAlert());
        QVERIFY(m_posted.isEmpty());
        // Once gone, no timer of the screen fires again.
        QTRY_VERIFY(!m_screen);
        // Once the screen is deleted, ten more seconds bring no further poll.
        advanceSeconds(10);
        QCOMPARE(m_server->urls(QStringLiteral("getOrdersStatus.do")).size(), 1);
    }
};

VEROLT_UI_TEST_MAIN(TestCountdownViewController)
#include "tst_CountdownViewController.moc"
