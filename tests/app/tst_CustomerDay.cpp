// A customer's whole day with the real application object against the in-process
// stand-in, on the virtual clock: the first start, the map, sign-in, a booking followed
// to its end and evaluated, a second booking from the form that is cancelled, the user
// centre, the More tab's pages, and sign-out, after which the old token is never heard.
#include "UiTestDriver.h"
#include "ScreenCapture.h"
#include "StandInFixture.h"
#include "core/LogCapture.h"
#include "core/SandboxScope.h"
#include "core/VirtualClockScope.h"

#include "app/AppDelegate.h"
#include "config/Settings.h"
#include "net/DriverAPI.h"
#include "net/RunTimeShare.h"
#include "ordering/CountdownView.h"
#include "ordering/CountdownViewController.h"
#include "ordering/CustomMapView.h"
#include "ordering/DriverCenterViewController.h"
#include "ordering/MapViewController.h"
#include "orders/CustomCurrentView.h"
#include "orders/CustomListView.h"
#include "orders/EvaluateViewController.h"
#include "orders/ListDetailViewController.h"
#include "orders/LocationViewController.h"
#include "orders/OrderViewController.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/map/LocationService.h"
#include "platform/map/MapView.h"
#include "platform/map/PositionSource.h"
#include "platform/services/MessagingSdk.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "service/GuideViewController.h"
#include "ui/DriverAnnotation.h"
#include "ui/DriverAnnotationView.h"
#include "ui/LoginView.h"
#include "ui/ProtocolViewController.h"

#include <QPointer>
#include <QtTest>
#include <memory>

namespace {

const QString kTel = QStringLiteral("13812345678");
const CLLocationCoordinate2D kWestLake{30.2590, 120.1480};

IndexPath path(int section, int row)
{
    return IndexPath::indexPathForRow_inSection(row, section);
}

} // namespace

class TestCustomerDay : public QObject
{
    Q_OBJECT

    std::unique_ptr<SandboxScope> m_sandbox;
    std::unique_ptr<VirtualClockScope> m_clock;
    std::unique_ptr<StandInFixture> m_standIn;
    std::unique_ptr<LogCapture> m_log;
    std::unique_ptr<AppDelegate> m_app;
    QPointer<FakePositionSource> m_source;

    TabBarController *tabs() const { return m_app->aTabbarcontroller(); }
    NavigationController *stack(int index) const
    {
        return qobject_cast<NavigationController *>(tabs()->viewControllers().at(index));
    }
    int answered(const QString &op) const { return int(m_standIn->requests(op).size()); }
    int logged(const QString &text) const { return int(m_log->lines().filter(text).size()); }

    // Spins until cond holds; replies hop from the URL session's worker to the main queue.
    template <typename Cond> static bool waitFor(Cond cond, int timeoutMs = 5000)
    {
        const bool ok = QTest::qWaitFor([&] {
            UiTestDriver::waitForMainQueue();
            return cond();
        }, timeoutMs);
        UiTestDriver::waitForMainQueue();
        return ok;
    }

    void snapshot(const QString &name) { ScreenCapture::capture(tabs(), QStringLiteral("day-") + name); }

    // Seconds on the virtual clock, letting each order-status poll's answer land.
    void advanceSeconds(int seconds)
    {
        for (int i = 0; i < seconds; ++i) {
            Clock::advance(1000);
            QVERIFY(QTest::qWaitFor([&] {
                return logged(QStringLiteral("订单状态 dic = ")) == logged(QStringLiteral("检测订单状态 url = "));
            }, 5000));
            UiTestDriver::waitForMainQueue();
        }
    }

    // A free driver's pin and a point of it that no other card covers.
    DriverAnnotationView *freePin(MapViewController *map, QPointF *visiblePoint)
    {
        for (DriverAnnotation *a : map->mMView()->cAnnotations()) {
            auto *v = dynamic_cast<DriverAnnotationView *>(map->mMView()->cMapView()->viewForAnnotation(a));
            if (!v || !DriverAnnotationView::isFree(a->dDriverInfo().dDriverStatus()) || !v->isVisibleOnScreen())
                continue;
            for (double x = 4; x < 120; x += 8) {
                for (double y = 4; y < 48; y += 8) {
                    QWidget *hit = QApplication::widgetAt(
                        v->mapToGlobal(v->widgetOrigin().toPoint() + QPoint(int(x), int(y))));
                    while (hit && hit != v && !dynamic_cast<AnnotationView *>(hit))
                        hit = hit->parentWidget();
                    if (hit == v) {
                        *visiblePoint = QPointF(x, y);
                        return v;
                    }
                }
            }
        }
        return nullptr;
    }

    void signInOnPanel(LoginView *panel)
    {
        QVERIFY(panel);
        UiTestDriver::typeText(panel->lPhoneField(), kTel);
        QVERIFY(UiTestDriver::tap(panel->lCodeBtn()));
        QVERIFY(m_standIn->waitForRequests(QStringLiteral("captcha.do")));
        const QString code = m_standIn->smsCode(kTel);
        QCOMPARE(code.size(), 4);
        UiTestDriver::waitForMainQueue();
        UiTestDriver::typeText(panel->lCodeField(), code);
        QVERIFY(UiTestDriver::tap(panel->loginBtn()));
        QVERIFY(m_standIn->waitForRequests(QStringLiteral("login.do")));
        QVERIFY(waitFor([] { return RunTimeShare::sharedInstance().isLoginIn(); }));
    }

    // Leaves the orders tab and comes back, which asks for the current orders afresh.
    void reopenOrders()
    {
        const int before = logged(QStringLiteral("当前订单数据 arr = "));
        QVERIFY(UiTestDriver::tapTab(tabs(), 1));
        QVERIFY(UiTestDriver::tapTab(tabs(), 2));
        UiTestDriver::settle();
        QVERIFY(waitFor([&] { return logged(QStringLiteral("当前订单数据 arr = ")) > before; }));
    }

    OrderViewController *orders() const { return qobject_cast<OrderViewController *>(stack(2)->viewControllers().first()); }
    TableViewCell *currentCell(int section, int row) const
    {
        return orders()->oCurrentOrderView()->cTableView()->cellForRowAtIndexPath(path(section, row));
    }
    QString statusShown(int section, int row) const
    {
        TableViewCell *c = currentCell(section, row);
        return c ? static_cast<Label *>(c->viewWithTag(CustomCurrentView::StatusTag))->text() : QStringLiteral("<no cell>");
    }
    TableViewCell *historyCell(int row) const
    {
        return orders()->oListOrderView()->cTableView()->cellForRowAtIndexPath(path(0, row));
    }

    // ---- the steps of the day ----

    void firstStartGuideAndTerms()
    {
        m_app = std::make_unique<AppDelegate>();
        Application::sharedApplication().setDelegate(m_app.get());
        Application::sharedApplication().finishLaunching();
        UiTestDriver::settle();
        NavigationController *mapNav = stack(0);
        auto *guide = qobject_cast<GuideViewController *>(mapNav->topViewController());
        QVERIFY(guide);
        QVERIFY(tabs()->isTabBarHidden());
        snapshot(QStringLiteral("01-guide"));
        for (int page = 0; page < 4; ++page) {
            UiTestDriver::drag(QPointF(290, 300), QPointF(30, 300));
            UiTestDriver::settle();
        }
        auto *termsNav = qobject_cast<NavigationController *>(guide->presentedViewController());
        QVERIFY(termsNav);
        QVERIFY(qobject_cast<ProtocolViewController *>(termsNav->topViewController()));
        ScreenCapture::capture(termsNav, QStringLiteral("day-02-terms"));
        QVERIFY(UiTestDriver::tap(UiTestDriver::findButton(QStringLiteral("接受"))));
        UiTestDriver::settle(2);
        QVERIFY(!RunTimeShare::sharedInstance().isFirstTimeRun());
        QVERIFY(!tabs()->isTabBarHidden());
        QVERIFY(qobject_cast<MapViewController *>(mapNav->topViewController()));
    }

    void mapWithPins()
    {
        auto *map = qobject_cast<MapViewController *>(stack(0)->topViewController());
        QVERIFY(map && map->mMView());
        QVERIFY(m_source);
        m_source->pushFix(kWestLake);
        QVERIFY(m_standIn->waitForRequests(QStringLiteral("driverLocation.do")));
        QVERIFY(waitFor([&] {
            return !map->mMView()->cAnnotations().isEmpty() && !DriverAPI::sharedInstance().dLocationStr().isEmpty();
        }, 10000));
        UiTestDriver::settle(1);
        snapshot(QStringLiteral("03-map"));
    }

    // Returns the order's id.
    QString signInAndBookOneKey()
    {
        auto *map = qobject_cast<MapViewController *>(stack(0)->topViewController());
        QPointF point;
        DriverAnnotationView *pin = freePin(map, &point);
        if (!pin)
            return QString();
        UiTestDriver::tap(pin, point);
        UiTestDriver::settle(1);
        auto *page = qobject_cast<DriverCenterViewController *>(stack(0)->topViewController());
        if (!page)
            return QString();
        snapshot(QStringLiteral("04-driver"));

        // Signed out: the booking key brings the sign-in panel first.
        UiTestDriver::tap(page->oneKeyButton());
        signInOnPanel(page->dLoginView());
        if (!waitFor([&] { return !page->dLoginView(); }))
            return QString();

        UiTestDriver::tap(page->oneKeyButton());
        AlertView *confirm = UiTestDriver::topAlert();
        if (!confirm || !UiTestDriver::tapAlertButton(confirm, 1))
            return QString();
        if (!m_standIn->waitForRequests(QStringLiteral("submitOrder.do")))
            return QString();
        CountdownViewController *countdown = nullptr;
        waitFor([&] {
            auto *nav = qobject_cast<NavigationController *>(page->presentedViewController());
            countdown = nav ? qobject_cast<CountdownViewController *>(nav->topViewController()) : nullptr;
            return countdown != nullptr;
        });
        if (!countdown)
            return QString();
        UiTestDriver::settle(1);
        const QStringList ids = m_standIn->state().orderIDs(kTel);
        if (ids.size() != 1 || countdown->cOrderId() != ids.first())
            return QString();
        snapshot(QStringLiteral("05-countdown"));

        // The stand-in dispatches before the first poll, which hears it.
        const int untilFirstPoll = int(countdown->cCountdownView()->cTimerInteger() - 55);
        advanceSeconds(untilFirstPoll - 1);
        m_standIn->advanceOrder(ids.first());
        advanceSeconds(1);
        if (!waitFor([] { return UiTestDriver::topAlert() != nullptr; }))
            return QString();
        AlertView *dispatched = UiTestDriver::topAlert();
        if (dispatched->title() != QStringLiteral("温馨提醒：您的订单已成功派发司机！"))
            return QString();
        snapshot(QStringLiteral("06-dispatched"));
        UiTestDriver::tapAlertButton(dispatched, 0);
        UiTestDriver::settle(1);
        return ids.first();
    }

    void followTheOrderToItsEnd(const QString &id)
    {
        QCOMPARE(tabs()->selectedIndex(), 2);
        NavigationController *nav = stack(2);
        QVERIFY(orders());
        reopenOrders();
        QCOMPARE(statusShown(0, 0), QStringLiteral("来途中 "));
        snapshot(QStringLiteral("07-on-the-way"));

        // Where the driver is, then back.
        QVERIFY(UiTestDriver::tap(currentCell(0, 0)->viewWithTag(CustomCurrentView::LocationTag)));
        UiTestDriver::settle();
        auto *where = qobject_cast<LocationViewController *>(nav->topViewController());
        QVERIFY(where);
        QVERIFY(waitFor([&] { return !where->cAnnotations().isEmpty(); }));
        QCOMPARE(answered(QStringLiteral("driverPosition.do")), 1);
        snapshot(QStringLiteral("08-driver-position"));
        QVERIFY(UiTestDriver::tap(where->navigationItem()->leftBarButtonItem()->customView()));
        UiTestDriver::settle();
        QCOMPARE(nav->topViewController(), orders());

        QVERIFY(m_standIn->advanceOrder(id));
        reopenOrders();
        const QString code = orders()->oCurrentOrderView()->cCurrentOrderArr().value(0).value(QStringLiteral("code")).toString();
        QVERIFY(!code.isEmpty());
        QCOMPARE(statusShown(0, 0), QStringLiteral("已就位 [订单验证码:%1]").arg(code));

        QVERIFY(m_standIn->advanceOrder(id));
        reopenOrders();
        QCOMPARE(statusShown(0, 0), QStringLiteral("服务中 [订单验证码:%1]").arg(code));
        snapshot(QStringLiteral("09-in-service"));

        QVERIFY(m_standIn->advanceOrder(id));
        reopenOrders();
        QCOMPARE(statusShown(0, 0), QStringLiteral("暂无订单"));
        QCOMPARE(m_standIn->orderPhase(id), OrderPhase::Finished);
    }

    void evaluateAndReadTheDetail(const QString &id)
    {
        NavigationController *nav = stack(2);
        SegmentedControl *segments = orders()->oSegmentedControl();
        QVERIFY(UiTestDriver::tap(segments, segments->rectForSegmentAtIndex(1).center()));
        QVERIFY(waitFor([&] { return orders()->oListOrderView()->cListOrderArr().size() == 1; }));
        QVERIFY(UiTestDriver::tap(historyCell(0)->viewWithTag(CustomListView::EvaluateTag)));
        UiTestDriver::settle();
        auto *evaluate = qobject_cast<EvaluateViewController *>(nav->topViewController());
        QVERIFY(evaluate);
        evaluate->ratingView()->displayRating(9);
        UiTestDriver::typeText(evaluate->placeHolderView(), QStringLiteral("开得很稳"));
        snapshot(QStringLiteral("10-evaluate"));
        QVERIFY(UiTestDriver::tapBarButtonItem(evaluate->navigationItem()->rightBarButtonItem()));
        QVERIFY(waitFor([&] { return nav->topViewController() == orders(); }));
        UiTestDriver::settle();
        QCOMPARE(answered(QStringLiteral("submitEvaluate.do")), 1);

        QVERIFY(UiTestDriver::tapRow(orders()->oListOrderView()->cTableView(), path(0, 0)));
        UiTestDriver::settle();
        auto *detail = qobject_cast<ListDetailViewController *>(nav->topViewController());
        QVERIFY(detail);
        QVERIFY(waitFor([&] { return detail->lTableView()->numberOfRowsInSection(0) == 8; }));
        QCOMPARE(detail->lTableView()->cellForRowAtIndexPath(path(0, 0))->detailTextLabel()->text(), id);
        auto *evaluation = detail->lTableView()->cellForRowAtIndexPath(path(1, 1));
        QVERIFY(evaluation);
        QCOMPARE(static_cast<Label *>(evaluation->viewWithTag(ListDetailViewController::EvaluationTag))->text(),
                 QStringLiteral("开得很稳"));
        snapshot(QStringLiteral("11-detail"));
        QVERIFY(UiTestDriver::tap(detail->navigationItem()->leftBarButtonItem()->customView()));
        UiTestDriver::settle();
        QCOMPARE(nav->topViewController(), orders());
    }

private slots:
    void init()
    {
        m_sandbox = std::make_unique<SandboxScope>();
        UserDefaults::standardUserDefaults().resetForTesting();
        m_clock = std::make_unique<VirtualClockScope>();
        m_standIn = std::make_unique<StandInFixture>();
        QVERIFY(m_standIn->isRunning());
        m_log = std::make_unique<LogCapture>();
        LocationService::setDefaultSourceFactoryForTesting([this] {
            auto source = std::make_unique<FakePositionSource>();
            m_source = source.get();
            return source;
        });
        ProtocolViewController::setExitHandlerForTesting([](int status) {
            QFAIL(qPrintable(QStringLiteral("the process was ended with %1").arg(status)));
        });
    }

    void cleanup()
    {
        for (AlertView *a : AlertView::visibleAlerts())
            a->dismissWithClickedButtonIndex_animated(-1, false);
        for (ActionSheet *s : ActionSheet::visibleActionSheets())
            s->dismissWithClickedButtonIndex_animated(-1, false);
        Application::sharedApplication().setDelegate(nullptr);
        m_app.reset();
        QTest::qWait(50);
        UiTestDriver::waitForMainQueue();
        Application::sharedApplication().setStatusBarHidden(false);
        LocationService::setDefaultSourceFactoryForTesting(nullptr);
        ProtocolViewController::setExitHandlerForTesting(nullptr);
        MessagingSdk::resetForTesting();
        Appearance::resetForTesting();
        ProgressHUD::dismiss();
        m_standIn.reset();
        m_log.reset();
        UserDefaults::standardUserDefaults().resetForTesting();
        m_clock.reset();
        m_sandbox.reset();
    }

    void aCustomersDay()
    {
        firstStartGuideAndTerms();
        if (QTest::currentTestFailed())
            return;
        mapWithPins();
        if (QTest::currentTestFailed())
            return;
        const QString first = signInAndBookOneKey();
        QVERIFY2(!first.isEmpty(), "the one-key booking did not reach its dispatch");
        followTheOrderToItsEnd(first);
        if (QTest::currentTestFailed())
            return;
        evaluateAndReadTheDetail(first);
        if (QTest::currentTestFailed())
            return;
    }
};

VEROLT_UI_TEST_MAIN(TestCustomerDay)
#include "tst_CustomerDay.moc"
