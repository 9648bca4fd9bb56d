// Every operation the screens send, under every way the stand-in can answer badly:
// the screen that sends it is brought to the point of sending, the answer is spoiled,
// and afterwards the screen must still be alive and usable: no progress message left
// up, every message dismissible, a tap still taken, and the stored session record as
// it was (a spoiled answer must never be taken for a new session or profile).
#include "TestWorld.h"
#include "UiTestDriver.h"
#include "account/AmountViewController.h"
#include "account/PasswordViewController.h"
#include "account/UserCenterViewController.h"
#include "config/Settings.h"
#include "core/LogCapture.h"
#include "model/Persistency.h"
#include "model/UserInfo.h"
#include "net/DriverAPI.h"
#include "net/HTTPClient.h"
#include "net/HtmlObject.h"
#include "net/RunTimeShare.h"
#include "ordering/CountdownViewController.h"
#include "ordering/CustomMapView.h"
#include "ordering/DriverCenterViewController.h"
#include "ordering/SubmitOrderViewController.h"
#include "orders/CustomCurrentView.h"
#include "orders/CustomListView.h"
#include "orders/EvaluateViewController.h"
#include "orders/ListDetailViewController.h"
#include "orders/LocationViewController.h"
#include "orders/OrderViewController.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/UrlSession.h"
#include "platform/ui/core/Image.h"
#include "platform/ui/dialogs/ActionSheet.h"
#include "platform/ui/dialogs/AlertView.h"
#include "platform/ui/dialogs/ProgressHUD.h"
#include "platform/ui/navigation/BarButtonItem.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/navigation/NavigationItem.h"
#include "platform/ui/navigation/ViewController.h"
#include "platform/ui/navigation/Window.h"
#include "platform/ui/text/TextField.h"
#include "service/InvitationViewController.h"
#include "service/MoreViewController.h"
#include "service/OpinionViewController.h"
#include "ui/CustomLoginInDelegate.h"
#include "ui/LoginView.h"
#include "ui/UIPlaceHolderTextView.h"

#include <QFile>
#include <QJsonObject>
#include <QPointer>
#include <QtTest>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

using TestFixtures::kTel;
// The client gives up on a request after this long: every good answer has this long to
// come on a loaded machine. A slow answer is held at the stand-in until the client has
// given up, so the screen meets a time-out, never a late success.
constexpr int kRequestTimeoutMs = 2000;
// While the customer leaves, the answer is held: the client's patience only has to
// outlast the leaving.
constexpr int kLeavingTimeoutMs = 30000;
// How long something that will happen may take on a loaded machine before the case
// fails (a transfer that must end, a request that must come).
constexpr int kPatienceMs = 30000;

// Every transfer started so far has ended and its completion has run on the main
// thread: each answer, or its time-out, has reached its screen.
bool waitForIdleTransport()
{
    UrlSession &session = UrlSession::sharedSession();
    return QTest::qWaitFor(
        [&] {
            UiTestDriver::waitForMainQueue();
            session.waitForQueuedRequestsForTesting();
            if (session.transfersInFlightForTesting() != 0)
                return false;
            UiTestDriver::waitForMainQueue();
            session.waitForQueuedRequestsForTesting();
            return session.transfersInFlightForTesting() == 0;
        },
        kPatienceMs);
}

// The sweep runs as several processes (ctest entries), each over a share of the
// operations: VEROLT_TEST_SHARD=k/n takes every n-th operation from the k-th (counted
// from 1). Without it, one process runs them all.
struct Shard
{
    int index = 1;
    int count = 1;
    bool valid = true;
    bool takes(int operation) const { return operation % count == index - 1; }
};

Shard shard()
{
    const QByteArray spec = qgetenv("VEROLT_TEST_SHARD");
    if (spec.isEmpty())
        return {};
    const QList<QByteArray> parts = spec.split('/');
    bool okIndex = false, okCount = false;
    Shard s;
    s.index = parts.value(0).toInt(&okIndex);
    s.count = parts.value(1).toInt(&okCount);
    s.valid = parts.size() == 2 && okIndex && okCount && s.count >= 1 && s.index >= 1 && s.index <= s.count;
    if (!s.valid)
        s = Shard{1, 1, false};
    return s;
}

// A screen that carries the sign-in panel as the signed-out screens do.
class PanelHost : public ViewController, public CustomLoginInDelegate
{
public:
    QPointer<LoginView> panel;
    void viewDidLoad() override
    {
        ViewController::viewDidLoad();
        panel = new LoginView(view()->bounds());
        panel->setLDelegate(this);
        view()->addSubview(panel);
    }
    void customLoginInSuccessDelegate() override {}
};

DriverInfo aDriver()
{
    return DriverInfo(Image::imageNamed(QStringLiteral("driver_default.png")).toQImage(), QStringLiteral("王师傅"),
                      QStringLiteral("1"), 8.5f, QStringLiteral("8年"), 120, QStringLiteral("300米"),
                      QStringLiteral("13900000000"), 30.25f, 120.15f, QStringLiteral("HZ0012"));
}

struct Context
{
    StandInFixture *standIn = nullptr;
    QString orderID;                         // an order of the customer's, booked before the drive
    QPointer<NavigationController> root;     // the window's stack
    QPointer<NavigationController> covering; // a stack presented over it
};

// Shows the screen and makes it send; returns the screen whose view takes the last tap.
using Drive = std::function<ViewController *(Context &)>;

// The screen pushed over a plain one, so that a screen that closes itself has
// somewhere to go back to.
ViewController *showInStack(Context &c, ViewController *screen)
{
    c.root = new NavigationController(new ViewController);
    UiTestDriver::showRoot(c.root);
    c.root->pushViewController_animated(screen, false);
    UiTestDriver::settle();
    return screen;
}

// The screen in a stack of its own presented over a plain one, as the waiting screen
// comes after a booking.
ViewController *showPresented(Context &c, ViewController *screen)
{
    c.root = new NavigationController(new ViewController);
    UiTestDriver::showRoot(c.root);
    c.covering = new NavigationController(screen);
    c.root->presentViewController_animated_completion(c.covering, false);
    UiTestDriver::settle();
    return screen;
}

enum Needs {
    SignedOut = 0,
    SignedIn = 1,
    NamelessRecord = 2, // the record lacks name and sex, so the screen asks for them
    WritesRecord = 4,   // a good answer is stored, so only its soundness is checked
    NewSession = 8,     // a good sign-in comes first: the record holds a new token
    FinishedOrder = 16, // the booked order has run to its end
};

struct Operation
{
    QString name; // the operation whose answer is spoiled
    int needs;
    Drive drive;
};

QList<Operation> operations()
{
    return {
        {"captcha.do", SignedOut,
         [](Context &c) -> ViewController * {
             auto *host = new PanelHost;
             showInStack(c, host);
             host->panel->lPhoneField()->setText(kTel);
             host->panel->handleCodeBtnPress();
             return host;
         }},
        {"login.do", SignedOut | WritesRecord | NewSession,
         [](Context &c) -> ViewController * {
             // With the code the server sent: the server takes the sign-in, whatever
             // becomes of its answer.
             auto *host = new PanelHost;
             showInStack(c, host);
             host->panel->lPhoneField()->setText(kTel);
             host->panel->handleCodeBtnPress();
             c.standIn->waitForRequests(QStringLiteral("captcha.do"), 1, kPatienceMs);
             waitForIdleTransport();
             host->panel->lCodeField()->setText(c.standIn->smsCode(kTel));
             host->panel->handleLoginBtnPress();
             return host;
         }},
        {"accountQRCode.do", SignedOut | WritesRecord | NewSession,
         [](Context &c) -> ViewController * {
             // A good sign-in, then the payment code that follows it is spoiled.
             auto *host = new PanelHost;
             showInStack(c, host);
             host->panel->lPhoneField()->setText(kTel);
             host->panel->handleCodeBtnPress();
             c.standIn->waitForRequests(QStringLiteral("captcha.do"), 1, kPatienceMs);
             waitForIdleTransport();
             host->panel->lCodeField()->setText(c.standIn->smsCode(kTel));
             host->panel->handleLoginBtnPress();
             return host;
         }},
        {"saveNameInfo.do", SignedIn | WritesRecord,
         [](Context &c) -> ViewController * {
             auto *screen = new UserCenterViewController;
             showInStack(c, screen);
             screen->customModifyUserName(QStringLiteral("李四"));
             return screen;
         }},
        {"saveSexInfo.do", SignedIn | WritesRecord,
         [](Context &c) -> ViewController * {
             auto *screen = new UserCenterViewController;
             showInStack(c, screen);
             screen->customSelectSex(QStringLiteral("女"));
             return screen;
         }},
        {"accountInfo.do", SignedIn,
         [](Context &c) -> ViewController * {
             auto *screen = new UserCenterViewController;
             showInStack(c, screen);
             screen->getMemberCardInfo();
             return screen;
         }},
        {"hiddenOrder.do", SignedIn | FinishedOrder,
         [](Context &c) -> ViewController * {
             auto *screen = new OrderViewController;
             showInStack(c, screen);
             CustomListView *history = screen->oListOrderView();
             history->downloadCurrentOrderInfo(QStringLiteral("1"));
             const bool listed = QTest::qWaitFor(
                 [&] {
                     UiTestDriver::waitForMainQueue();
                     return !history->cListOrderArr().isEmpty();
                 },
                 kPatienceMs);
             // Without the finished order in the list there is nothing to remove, and
             // the operation under test would never go.
             if (!listed) {
                 QTest::qFail("the finished order never reached the list", __FILE__, __LINE__);
                 return nullptr;
             }
             history->tableView_commitEditingStyle_forRowAtIndexPath(
                 history->cTableView(), TableViewCellEditingStyle::Delete, IndexPath::indexPathForRow_inSection(0, 0));
             if (AlertView *confirm = UiTestDriver::topAlert())
                 UiTestDriver::tapAlertButton(confirm, 1);
             return screen;
         }},
        {"driverLocation.do", SignedIn,
         [](Context &c) -> ViewController * {
             auto *screen = new ViewController;
             showInStack(c, screen);
             auto *map = new CustomMapView(screen->view()->bounds());
             screen->view()->addSubview(map);
             map->setCLastUserLocation(CLLocationCoordinate2D{30.2741, 120.1551});
             map->customDownloadDriverInfoWith();
             return screen;
         }},
        {"clientInfo.do", SignedIn | NamelessRecord | WritesRecord,
         [](Context &c) { return showInStack(c, new UserCenterViewController); }},
        {"accountInfoDetail.do", SignedIn, [](Context &c) { return showInStack(c, new AmountViewController); }},
        {"savePasswordInfo.do", SignedIn,
         [](Context &c) -> ViewController * {
             auto *screen = new PasswordViewController;
             showInStack(c, screen);
             screen->pFirstField()->setText(QStringLiteral("123456"));
             screen->pSecondField()->setText(QStringLiteral("123456"));
             screen->handleSavePasswordBtn();
             return screen;
         }},
        {"reservedOrderCount.do", SignedIn, [](Context &c) { return showInStack(c, new OrderViewController); }},
        {"reservedOrderList.do", SignedIn, [](Context &c) { return showInStack(c, new OrderViewController); }},
        {"orderList.do", SignedIn,
         [](Context &c) -> ViewController * {
             auto *screen = new OrderViewController;
             showInStack(c, screen);
             screen->oListOrderView()->downloadCurrentOrderInfo(QStringLiteral("1"));
             return screen;
         }},
        {"cancelOrders.do", SignedIn,
         [](Context &c) -> ViewController * {
             // No driver takes the order: the wait runs out and the customer cancels
             // from the sheet that says so.
             auto *screen = new CountdownViewController(c.orderID, QStringLiteral("0"));
             showPresented(c, screen);
             // A second at a time: the countdown's minute in frame-sized steps would
             // paint its animation thousands of times.
             for (int i = 0; i < 120 && !UiTestDriver::topActionSheet(); ++i) {
                 Clock::advance(1000);
                 UiTestDriver::waitForMainQueue();
             }
             UiTestDriver::settle();
             if (ActionSheet *sheet = UiTestDriver::topActionSheet())
                 UiTestDriver::tapActionSheetButton(sheet, 1);
             return screen;
         }},
        {"getOrdersStatus.do", SignedIn,
         [](Context &c) { return showPresented(c, new CountdownViewController(c.orderID, QStringLiteral("0"))); }},
        {"orderInfo.do", SignedIn,
         [](Context &c) -> ViewController * {
             auto *screen = new ListDetailViewController;
             screen->setOrderID(c.orderID);
             return showInStack(c, screen);
         }},
        {"submitEvaluate.do", SignedIn,
         [](Context &c) -> ViewController * {
             auto *screen = new EvaluateViewController;
             screen->setOrderID(c.orderID);
             showInStack(c, screen);
             screen->placeHolderView()->setText(QStringLiteral("准时"));
             screen->handleSubmitBtn();
             return screen;
         }},
        {"driverPosition.do", SignedIn,
         [](Context &c) -> ViewController * {
             auto *screen = new LocationViewController;
             screen->setGPSInfo(QJsonObject{{"orderID", c.orderID},
                                            {"driverStatus", "2"},
                                            {"driverBh", "HZ0012"},
                                            {"driverName", "王师傅"},
                                            {"driverTel", "13900000000"},
                                            {"driverLevel", 8}});
             return showInStack(c, screen);
         }},
        {"driverEvaluateList.do", SignedIn,
         [](Context &c) { return showInStack(c, new DriverCenterViewController(aDriver())); }},
        {"submitOrder.do", SignedIn,
         [](Context &c) -> ViewController * {
             auto *screen = new DriverCenterViewController(aDriver());
             showInStack(c, screen);
             UiTestDriver::tap(screen->oneKeyButton());
             if (AlertView *confirm = UiTestDriver::topAlert())
                 UiTestDriver::tapAlertButton(confirm, 1);
             return screen;
         }},
        {"getInvitationCode.do", SignedIn, [](Context &c) { return showInStack(c, new MoreViewController); }},
        {"checkInvitationCode.do", SignedIn,
         [](Context &c) -> ViewController * {
             auto *screen = new InvitationViewController;
             showInStack(c, screen);
             screen->getActivityOneCouponCodeWith(QStringLiteral("ABC123"));
             return screen;
         }},
        {"AdviceBackList.do", SignedIn, [](Context &c) { return showInStack(c, new OpinionViewController); }},
        {"AdviceBack.do", SignedIn,
         [](Context &c) -> ViewController * {
             auto *screen = new OpinionViewController;
             showInStack(c, screen);
             screen->oPlaceholderText()->setText(QStringLiteral("司机很好"));
             screen->handleSubmitBtn();
             return screen;
         }},
    };
}

QList<FaultMode> faultModes()
{
    return {FaultMode::Slow,       FaultMode::NoBody,     FaultMode::NotJson, FaultMode::JsonScalar,
            FaultMode::WrongShape, FaultMode::WrongTypes, FaultMode::Http500, FaultMode::HugeValues,
            FaultMode::HugeBody,   FaultMode::EndlessBody};
}

// The customer goes back (or closes the presented screen) by its own back item, as a
// finger would; a screen without one is popped.
void leave(Context &c)
{
    NavigationController *nav = c.covering ? c.covering.data() : c.root.data();
    if (!nav)
        return;
    ViewController *top = nav->topViewController();
    BarButtonItem *back = top ? top->navigationItem()->leftBarButtonItem() : nullptr;
    if (back && UiTestDriver::tapBarButtonItem(back))
        return;
    if (UiTestDriver::tapBack(nav))
        return;
    if (c.covering)
        c.covering->dismissViewControllerAnimated_completion(true);
    else
        nav->popToRootViewControllerAnimated(true);
}

QByteArray recordBytes()
{
    QFile f(Persistency::recordFilePath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Answers every open dialog with its first button; the title of one that will not
// go, else null.
QString dialogThatStays()
{
    for (int round = 0; round < 10; ++round) {
        if (AlertView *alert = UiTestDriver::topAlert()) {
            if (!UiTestDriver::tapAlertButton(alert, 0))
                return alert->title();
        } else if (ActionSheet *sheet = UiTestDriver::topActionSheet()) {
            if (!UiTestDriver::tapActionSheetButton(sheet, 0))
                return sheet->title();
        } else {
            return QString();
        }
        UiTestDriver::waitForMainQueue();
        UiTestDriver::settle(0.5);
    }
    if (AlertView *alert = UiTestDriver::topAlert())
        return QStringLiteral("alert ") + alert->title();
    if (ActionSheet *sheet = UiTestDriver::topActionSheet())
        return QStringLiteral("sheet ") + sheet->title();
    return QString();
}

int g_casesRun = 0;

} // namespace

class TestFaultSweep : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestWorld> m_world;
    StandInFixture *m_standIn = nullptr;
    std::unique_ptr<LogCapture> m_log;

    // The customer signed in earlier: the record on disk, and (when signedIn) the
    // live session too.
    OrderServerState::Session storeEarlierSession(int needs)
    {
        const bool live = needs & SignedIn;
        const QDateTime signedInAt = Clock::now();
        const OrderServerState::Session session = live ? m_world->signIn(kTel, signedInAt) : m_standIn->signIn(kTel);
        UserInfo info;
        info.setUTel(kTel);
        info.setUProtocol(session.token);
        info.setUClientId(session.clientID);
        if (!(needs & NamelessRecord)) {
            info.setUName(QStringLiteral("张三"));
            info.setUSex(QStringLiteral("男"));
        }
        info.setUSignTime(signedInAt);
        DriverAPI &api = DriverAPI::sharedInstance();
        api.saveUserInfoWithObj(info);
        if (!live)
            return session;
        api.setDClientName(info.uName());
        api.setDLocation(Location(30.2741, 120.1551));
        api.setDLocationStr(QStringLiteral("西湖区文三路"));
        return session;
    }

    static void signOut()
    {
        TestWorld::signOut();
        DriverAPI &api = DriverAPI::sharedInstance();
        api.setDLocation(Location());
        api.setDLocationStr(QString());
    }

    // An order of the customer's, booked before any fault is set, so that only the
    // operation under test meets a spoiled answer.
    QString bookOrder(const OrderServerState::Session &session)
    {
        const QString url = HtmlObject::
            newGenerateSubmitOrderWithVer_tel_clientID_startAddr_endAddress_time_count_contactName_contactTel_lat_lon_acc_protocol(
                ClientVersion, kTel, session.clientID, QStringLiteral("西湖区文三路"), QStringLiteral("滨江区江南大道"),
                QStringLiteral("0"), 1, QStringLiteral("张三"), kTel, 30.2741f, 120.1551f, QStringLiteral("30"),
                session.token);
        if (!UrlSession::sharedSession().sendSynchronousRequest(QUrl(url), kPatienceMs))
            return QString();
        const QStringList ids = m_standIn->state().orderIDs(kTel);
        return ids.isEmpty() ? QString() : ids.last();
    }

    // The customer's earlier session and order as the operation needs them; nothing
    // asked before is left in the stand-in's log.
    Context prepare(const Operation &op, OrderServerState::Session &session)
    {
        session = storeEarlierSession(op.needs);
        Context context;
        context.standIn = m_standIn;
        context.orderID = bookOrder(session);
        [&] { QVERIFY(!context.orderID.isEmpty()); }();
        if (op.needs & FinishedOrder) {
            while (m_standIn->orderPhase(context.orderID) != OrderPhase::Finished
                   && m_standIn->advanceOrder(context.orderID)) {
            }
            [&] { QCOMPARE(m_standIn->orderPhase(context.orderID), OrderPhase::Finished); }();
        }
        m_standIn->clearRequests();
        return context;
    }

    // Once the answer is in and every self-dismissing message has run out: no dialog that
    // will not go, no spinner, and what is on screen (the screen, or where it went back
    // to) takes a tap.
    static void checkLeftUsable(const Context &context, ViewController *screen)
    {
        for (int i = 0; i < 4; ++i) {
            QTest::qWait(10);
            UiTestDriver::waitForMainQueue();
            UiTestDriver::settle(3.0);
        }
        const QString stuck = dialogThatStays();
        QVERIFY2(stuck.isNull(), qPrintable(QStringLiteral("a message would not go away: %1").arg(stuck)));
        UiTestDriver::settle(3.0);
        QVERIFY2(!ProgressHUD::isVisible() || ProgressHUD::currentForm() != ProgressHUD::Form::Spinner,
                 qPrintable(QStringLiteral("progress left up: %1").arg(ProgressHUD::currentStatus())));

        const bool covered =
            context.covering && context.root && context.root->presentedViewController() == context.covering;
        ViewController *shown = covered        ? context.covering->topViewController()
                                : context.root ? context.root->topViewController()
                                               : screen;
        QVERIFY2(shown, "nothing left on screen");
        QVERIFY2(UiTestDriver::tap(shown->view(), QPointF(160, 300)), "the screen no longer takes a tap");
        UiTestDriver::waitForMainQueue();
        QVERIFY(dialogThatStays().isNull());
    }

    // The screen is driven until it has sent the operation (some screens send on a timer
    // of their own: the countdown polls), and its request waits at the stand-in.
    bool sendHeld(const QString &operation)
    {
        for (int i = 0; i < 40; ++i) {
            UiTestDriver::waitForMainQueue();
            UrlSession::sharedSession().waitForQueuedRequestsForTesting();
            if (m_standIn->startedRequests(operation) > 0)
                return m_standIn->waitForHeldAnswers(operation, 1, kPatienceMs);
            UiTestDriver::settle(0.5);
        }
        return false;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(shard().valid, "VEROLT_TEST_SHARD wants k/n, 1 <= k <= n");
        HTTPClient::setTimeoutsForTesting(kRequestTimeoutMs, kRequestTimeoutMs);
    }

    void cleanupTestCase()
    {
        HTTPClient::setTimeoutsForTesting(0, 0);
        int taken = 0;
        for (int o = 0; o < operations().size(); ++o)
            taken += shard().takes(o) ? 1 : 0;
        // Straight to the output: the count must show whatever message filter a case left.
        std::printf("fault sweep: %d (operation, fault) cases ran over %d operations and %d faults\n", g_casesRun,
                    taken, int(faultModes().size()));
        std::fflush(stdout);
    }

    // Each case starts from an idle transport, whatever the case before did (an endless
    // answer's transfer included).
    void init()
    {
        QVERIFY2(waitForIdleTransport(), "a transfer of the case before is still running");
        m_world = std::make_unique<TestWorld>(TestWorld::StandIn);
        m_standIn = &m_world->standIn();
        QVERIFY(m_world->isReady());
        m_log = std::make_unique<LogCapture>();
    }

    void cleanup()
    {
        m_standIn->clearFaults();
        m_standIn->releaseAnswers();
        UrlSession::sharedSession().waitForQueuedRequestsForTesting();
        UiTestDriver::waitForMainQueue();
        m_world.reset();
        signOut();
        m_log.reset();
        QVERIFY2(waitForIdleTransport(), "a transfer of this case never ended");
    }

    void aSpoiledAnswerLeavesTheScreenUsable_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<int>("fault");
        const QList<Operation> ops = operations();
        for (int o = 0; o < ops.size(); ++o) {
            if (!shard().takes(o))
                continue;
            for (FaultMode m : faultModes())
                QTest::addRow("%s %s", qPrintable(ops.at(o).name), qPrintable(FaultModes::name(m))) << o << int(m);
        }
    }

    void aSpoiledAnswerLeavesTheScreenUsable()
    {
        QFETCH(int, operation);
        QFETCH(int, fault);
        const Operation op = operations().at(operation);
        const FaultMode mode = FaultMode(fault);

        OrderServerState::Session session;
        Context context = prepare(op, session);
        if (QTest::currentTestFailed())
            return;
        const QByteArray record = recordBytes();
        const std::optional<UserInfo> before = Persistency().incodeUserInfo();
        QVERIFY(before);

        m_standIn->holdAnswers(op.name);
        QPointer<ViewController> screen = op.drive(context);
        QVERIFY2(screen, "the screen went away while sending");
        QVERIFY2(sendHeld(op.name), "the screen never sent the operation");
        ++g_casesRun;
        // A slow answer stays held until the client has given up (and for the rest of the
        // case); any other goes out spoiled.
        if (mode != FaultMode::Slow) {
            m_standIn->setFault(op.name, mode);
            m_standIn->releaseAnswers(op.name);
        }
        // An endless body ends at the client's size limit: that takes the bytes' own time.
        QVERIFY2(waitForIdleTransport(), mode == FaultMode::EndlessBody ? "an endless reply was never cut off"
                                                                        : "the answer never reached the screen");
        checkLeftUsable(context, screen);
        if (QTest::currentTestFailed())
            return;

        const std::optional<UserInfo> after = Persistency().incodeUserInfo();
        QVERIFY2(after, "the stored record is gone or damaged");
        QCOMPARE(after->uTel(), before->uTel());
        if (!(op.needs & NewSession)) {
            QCOMPARE(after->uProtocol(), before->uProtocol());
            QCOMPARE(after->uSignTime(), before->uSignTime());
        }
        if (!(op.needs & WritesRecord))
            QCOMPARE(recordBytes(), record);
    }

    // The customer goes back while the answer is on its way (held at the stand-in until
    // then); the answer is a good one.
    void leavingWhileTheAnswerTravels_data()
    {
        QTest::addColumn<int>("operation");
        const QList<Operation> ops = operations();
        for (int o = 0; o < ops.size(); ++o) {
            if (shard().takes(o))
                QTest::addRow("%s", qPrintable(ops.at(o).name)) << o;
        }
    }

    void leavingWhileTheAnswerTravels()
    {
        QFETCH(int, operation);
        const Operation op = operations().at(operation);
        HTTPClient::setTimeoutsForTesting(kLeavingTimeoutMs, kLeavingTimeoutMs);
        const auto restoreTimeouts =
            qScopeGuard([] { HTTPClient::setTimeoutsForTesting(kRequestTimeoutMs, kRequestTimeoutMs); });

        OrderServerState::Session session;
        Context context = prepare(op, session);
        if (QTest::currentTestFailed())
            return;
        const QByteArray record = recordBytes();
        const QString earlierToken = session.token;

        m_standIn->holdAnswers(op.name);
        QVERIFY2(op.drive(context), "the screen went away while sending");
        QVERIFY2(sendHeld(op.name), "the screen never sent the operation");
        leave(context);
        UiTestDriver::settle();
        m_standIn->releaseAnswers(op.name);
        QVERIFY2(m_standIn->waitForRequests(op.name, 1, kPatienceMs), "the operation never went");
        ++g_casesRun;
        QVERIFY2(waitForIdleTransport(), "the answer never reached the client");

        checkLeftUsable(context, nullptr);
        if (QTest::currentTestFailed())
            return;

        // What the server accepted is stored; nothing else changes the record.
        const std::optional<UserInfo> after = Persistency().incodeUserInfo();
        QVERIFY2(after, "the stored record is gone or damaged");
        QCOMPARE(after->uTel(), kTel);
        QCOMPARE(after->uProtocol(), m_standIn->state().token(kTel));
        if (op.name == QLatin1String("login.do") || (op.needs & NewSession))
            QVERIFY2(after->uProtocol() != earlierToken, "the sign-in the server accepted was lost");
        if (op.needs & NewSession)
            QVERIFY2(!after->uCodeImg().isNull(), "the payment code of the sign-in was not stored");
        if (op.name == QLatin1String("saveNameInfo.do"))
            QCOMPARE(after->uName(), QStringLiteral("李四"));
        if (op.name == QLatin1String("saveSexInfo.do"))
            QCOMPARE(after->uSex(), QStringLiteral("女"));
        if (op.needs & NamelessRecord)
            QVERIFY2(!after->uName().isNull() && !after->uSex().isNull(), "the client information was not stored");
        if (!(op.needs & WritesRecord))
            QCOMPARE(recordBytes(), record);
        if (op.needs & SignedOut && op.name != QLatin1String("captcha.do"))
            QVERIFY(RunTimeShare::sharedInstance().isLoginIn());
    }
};

VEROLT_UI_TEST_MAIN(TestFaultSweep)
#include "tst_FaultSweep.moc"
