// The whole road of a booking against the in-process stand-in, as a customer walks it:
// a position fix, the pins around it, a free driver's pin, his page, the sign-in panel
// with the SMS code, the confirmation, the countdown, the dispatch, the alert, and the
// orders tab. And the road of a booking nobody takes: twelve polls, the give-up sheet
// at -5, and nothing after it.
#include "MapTab.h"
#include "ScreenCapture.h"
#include "TestWorld.h"
#include "UiTestDriver.h"
#include "config/Settings.h"
#include "core/LogCapture.h"
#include "net/DriverAPI.h"
#include "net/RunTimeShare.h"
#include "ordering/CountdownView.h"
#include "ordering/CountdownViewController.h"
#include "ordering/CustomMapView.h"
#include "ordering/DriverCenterViewController.h"
#include "ordering/MapViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/map/LocationService.h"
#include "platform/map/MapView.h"
#include "platform/map/PositionSource.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/core/Animations.h"
#include "platform/ui/dialogs/ActionSheet.h"
#include "platform/ui/dialogs/AlertView.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/navigation/NavigationItem.h"
#include "platform/ui/navigation/TabBarController.h"
#include "platform/ui/navigation/Window.h"
#include "platform/ui/text/TextField.h"
#include "ui/DriverAnnotation.h"
#include "ui/DriverAnnotationView.h"
#include "ui/LoginView.h"

#include "OrderingQuery.h"

#include <QPointer>
#include <QtTest>

namespace {

const QString kTel = QStringLiteral("13812345678");
using MapTab::kWestLake;

} // namespace

class TestMapTabRoad : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestWorld> m_world;
    StandInFixture *m_standIn = nullptr;
    std::unique_ptr<MapTab::FedPositions> m_positions;
    std::unique_ptr<LogCapture> m_log;
    QPointer<FakePositionSource> m_source;
    QPointer<TabBarController> m_tabs;
    QPointer<NavigationController> m_mapNav;
    QPointer<MapViewController> m_map;

    // The four tabs with the map tab's real root; the others stand empty.
    void launch()
    {
        const MapTab::Shown shown = MapTab::show();
        m_tabs = shown.tabs;
        m_mapNav = shown.nav;
        m_map = shown.map;
        QVERIFY(m_map->mMView());
        QVERIFY(m_source);
    }

    // A fix, then the pins around it and the address in the bar.
    void locate() { QVERIFY(MapTab::locate(m_source, *m_standIn, m_map, true)); }

    // A free driver's pin and a point of it (in the pin) that no other card covers.
    DriverAnnotationView *freePin(QPointF *visiblePoint = nullptr)
    {
        for (DriverAnnotation *a : m_map->mMView()->cAnnotations()) {
            auto *v = dynamic_cast<DriverAnnotationView *>(m_map->mMView()->cMapView()->viewForAnnotation(a));
            if (!v || !DriverAnnotationView::isFree(a->dDriverInfo().dDriverStatus()) || !v->isVisibleOnScreen())
                continue;
            for (double x = 4; x < 120; x += 8) {
                for (double y = 4; y < 48; y += 8) {
                    // The map draws its pins: the point must reach the map and find this pin there.
                    MapView *mapView = m_map->mMView()->cMapView();
                    const QPointF inMap = v->frame().topLeft() + QPointF(x, y);
                    if (QApplication::widgetAt(mapView->mapToGlobal(inMap.toPoint())) == mapView
                        && mapView->annotationViewAt(inMap) == v) {
                        if (visiblePoint)
                            *visiblePoint = QPointF(x, y);
                        return v;
                    }
                }
            }
        }
        return nullptr;
    }

    DriverCenterViewController *openFreeDriver()
    {
        QPointF point;
        DriverAnnotationView *pin = freePin(&point);
        if (!pin)
            return nullptr;
        UiTestDriver::tap(pin, point);
        UiTestDriver::settle(1);
        return qobject_cast<DriverCenterViewController *>(m_mapNav->topViewController());
    }

    CountdownViewController *countdownOn(DriverCenterViewController *page)
    {
        auto *nav = qobject_cast<NavigationController *>(page->presentedViewController());
        return nav ? qobject_cast<CountdownViewController *>(nav->topViewController()) : nullptr;
    }

    // Confirms the booking and waits for the countdown.
    CountdownViewController *confirmBooking(DriverCenterViewController *page)
    {
        if (!UiTestDriver::tap(page->oneKeyButton()))
            return nullptr;
        AlertView *confirm = UiTestDriver::topAlert();
        if (!confirm || !UiTestDriver::tapAlertButton(confirm, 1))
            return nullptr;
        if (!m_standIn->waitForRequests(QStringLiteral("submitOrder.do")))
            return nullptr;
        if (!QTest::qWaitFor(
                [&] {
                    UiTestDriver::waitForMainQueue();
                    return countdownOn(page) != nullptr;
                },
                5000))
            return nullptr;
        UiTestDriver::settle(1);
        return countdownOn(page);
    }

    // Seconds on the virtual clock, letting each poll's answer land.
    void advanceSeconds(int seconds)
    {
        for (int i = 0; i < seconds; ++i) {
            Clock::advance(1000);
            const QString sent = QStringLiteral("检测订单状态 url = ");
            const QString heard = QStringLiteral("订单状态 dic = ");
            QVERIFY(QTest::qWaitFor(
                [&] { return m_log->lines().filter(heard).size() == m_log->lines().filter(sent).size(); }, 5000));
            UiTestDriver::waitForMainQueue();
        }
    }

    int polls() const { return int(m_standIn->requests(QStringLiteral("getOrdersStatus.do")).size()); }

    // The numbers of the drivers whose pins show them free.
    QStringList freeDriverNumbers() const
    {
        QStringList numbers;
        for (DriverAnnotation *a : m_map->mMView()->cAnnotations()) {
            if (DriverAnnotationView::isFree(a->dDriverInfo().dDriverStatus()))
                numbers << a->dDriverInfo().dDriverBh();
        }
        numbers.sort();
        return numbers;
    }

private slots:
    void init()
    {
        m_world = std::make_unique<TestWorld>(TestWorld::StandIn);
        m_standIn = &m_world->standIn();
        QVERIFY(m_world->isReady());
        m_log = std::make_unique<LogCapture>();
        m_positions = std::make_unique<MapTab::FedPositions>(m_source);
    }

    void cleanup()
    {
        m_world.reset();
        m_positions.reset();
        m_log.reset();
    }

    void booksAFreeDriverToTheEnd()
    {
        launch();
        locate();
        ScreenCapture::capture(m_tabs, QStringLiteral("road-1-map"));
        QVERIFY(!freePin() || freePin()->frame().width() == 124);

        DriverCenterViewController *page = openFreeDriver();
        QVERIFY(page);
        const QString bh = page->dDriverInfo().dDriverBh();
        QCOMPARE(m_map->mMapOrList(), true);

        // Signed out: the panel first.
        QVERIFY(UiTestDriver::tap(page->oneKeyButton()));
        LoginView *panel = page->dLoginView();
        QVERIFY(panel);
        UiTestDriver::typeText(panel->lPhoneField(), kTel);
        QVERIFY(UiTestDriver::tap(panel->lCodeBtn()));
        QVERIFY(m_standIn->waitForRequests(QStringLiteral("captcha.do")));
        const QString code = m_standIn->smsCode(kTel);
        QCOMPARE(code.size(), 4);
        UiTestDriver::waitForMainQueue();
        UiTestDriver::typeText(panel->lCodeField(), code);
        UiTestDriver::settle(2); // the picture after the progress message has gone
        ScreenCapture::capture(m_tabs, QStringLiteral("road-2-sign-in"));
        QVERIFY(UiTestDriver::tap(panel->loginBtn()));
        QVERIFY(m_standIn->waitForRequests(QStringLiteral("login.do")));
        QVERIFY(QTest::qWaitFor(
            [&] {
                UiTestDriver::waitForMainQueue();
                return !page->dLoginView();
            },
            5000));
        QVERIFY(RunTimeShare::sharedInstance().isLoginIn());
        UiTestDriver::settle(2); // the picture after the progress message has gone
        ScreenCapture::capture(m_tabs, QStringLiteral("road-3-driver-centre"));

        CountdownViewController *countdown = confirmBooking(page);
        QVERIFY(countdown);
        const QStringList ids = m_standIn->state().orderIDs(kTel);
        QCOMPARE(ids.size(), 1);
        QCOMPARE(countdown->cOrderId(), ids.first());
        // The driver is sent to where the customer is: the fix and the address the map
        // resolved for it, with the chosen driver's number.
        const QString address = DriverAPI::sharedInstance().dLocationStr();
        const QString clientID = DriverAPI::sharedInstance().dClientID();
        QVERIFY(!address.isEmpty() && !clientID.isEmpty());
        QCOMPARE(OrderingQuery::items(m_standIn->queries(QStringLiteral("submitOrder.do")).last()),
                 (OrderingQuery::Items{{"ver", OrderingQuery::ver()},
                                       {"clientTel", kTel},
                                       {"clientID", clientID},
                                       {"startAddress", address},
                                       {"lat", OrderingQuery::degrees(kWestLake.latitude)},
                                       {"lon", OrderingQuery::degrees(kWestLake.longitude)},
                                       {"accuracy", "1"},
                                       {"driverBh", bh},
                                       {"protocol", m_standIn->state().token(kTel)},
                                       {"agentID", AgentID}}));
        QVERIFY(m_standIn->state().orderDriver(ids.first()).isEmpty()); // not dispatched yet
        const int untilFirstPoll = int(countdown->cCountdownView()->cTimerInteger() - 55);
        advanceSeconds(untilFirstPoll - 1);
        ScreenCapture::capture(m_tabs, QStringLiteral("road-4-countdown"));

        // The stand-in dispatches; the next poll hears it.
        QVERIFY(m_standIn->advanceOrder(ids.first()));
        QCOMPARE(m_standIn->state().orderDriver(ids.first()), bh);
        advanceSeconds(1);
        QVERIFY(QTest::qWaitFor(
            [&] {
                UiTestDriver::waitForMainQueue();
                return UiTestDriver::topAlert() != nullptr;
            },
            5000));
        AlertView *dispatched = UiTestDriver::topAlert();
        QCOMPARE(dispatched->title(), QStringLiteral("温馨提醒：您的订单已成功派发司机！"));
        QCOMPARE(countdown->cCountdownView()->cTimerInteger(), 55);
        ScreenCapture::capture(m_tabs, QStringLiteral("road-5-dispatched"));
        QVERIFY(UiTestDriver::tapAlertButton(dispatched, 0));
        UiTestDriver::settle(1);

        QCOMPARE(m_tabs->selectedIndex(), 2);
        QCOMPARE(m_mapNav->topViewController(), m_map.data());
        QVERIFY(!page || !page->presentedViewController());
        QCOMPARE(polls(), 1);
    }

    // A server may send a driver's status as the text "1" or as the number 1: the same
    // drivers show free either way, and one free by number can be booked.
    void freeDriversAreFreeWhicheverWayTheStatusComes()
    {
        m_standIn->state().setValueStyle(ValueStyle::Texts);
        launch();
        locate();
        const QStringList byText = freeDriverNumbers();
        QVERIFY(!byText.isEmpty());

        m_standIn->state().setValueStyle(ValueStyle::Numbers);
        const QString heard = QStringLiteral("array = ");
        const qsizetype replies = m_log->lines().filter(heard).size();
        m_map->mMView()->customDownloadDriverInfo_WithCoordinate(true, kWestLake);
        QVERIFY(QTest::qWaitFor([&] { return m_log->lines().filter(heard).size() > replies; }, 10000));
        UiTestDriver::waitForMainQueue();
        UiTestDriver::settle(1);
        QCOMPARE(freeDriverNumbers(), byText);

        DriverCenterViewController *page = openFreeDriver();
        QVERIFY(page);
        QCOMPARE(page->statusLabel()->text(), QStringLiteral("空闲"));
        QVERIFY(UiTestDriver::tap(page->oneKeyButton()));
        QVERIFY(page->dLoginView());
    }

    void givesUpWhenNobodyTakesTheOrder()
    {
        m_world->signIn(kTel, Clock::now().addSecs(-5));

        launch();
        locate();
        DriverCenterViewController *page = openFreeDriver();
        QVERIFY(page);
        CountdownViewController *countdown = confirmBooking(page);
        QVERIFY(countdown);
        advanceSeconds(int(countdown->cCountdownView()->cTimerInteger() + 4));
        QCOMPARE(countdown->cCountdownView()->cTimerInteger(), -4);
        QCOMPARE(polls(), 12);
        QVERIFY(!UiTestDriver::topActionSheet());
        advanceSeconds(1);
        ActionSheet *sheet = UiTestDriver::topActionSheet();
        QVERIFY(sheet);
        QCOMPARE(sheet->title(),
                 QStringLiteral("温馨提醒：司机正在忙碌中，请选择其他司机或拨打客服电话，当前订单将自动取消。"));
        ScreenCapture::capture(m_tabs, QStringLiteral("road-give-up"));
        advanceSeconds(30);
        QCOMPARE(polls(), 12);
        QCOMPARE(ActionSheet::visibleActionSheets().size(), 1);
        QVERIFY(!UiTestDriver::topAlert());

        // "关闭" cancels what is left and says so; closing leaves the driver's page.
        QVERIFY(UiTestDriver::tapActionSheetButton(sheet, 1));
        QVERIFY(m_standIn->waitForRequests(QStringLiteral("cancelOrders.do")));
        QVERIFY(QTest::qWaitFor(
            [&] {
                UiTestDriver::waitForMainQueue();
                return UiTestDriver::topAlert() != nullptr;
            },
            5000));
        QCOMPARE(UiTestDriver::topAlert()->title(), QStringLiteral("温馨提醒：当前订单已成功取消。"));
        QVERIFY(UiTestDriver::tapAlertButton(UiTestDriver::topAlert(), 0));
        UiTestDriver::settle(1);
        QCOMPARE(m_mapNav->topViewController(), page);
        QCOMPARE(m_tabs->selectedIndex(), 0);
        QCOMPARE(m_standIn->state().orderPhase(m_standIn->state().orderIDs(kTel).first()), OrderPhase::Cancelled);
    }
};

VEROLT_UI_TEST_MAIN(TestMapTabRoad)
#include "tst_MapTabRoad.moc"
