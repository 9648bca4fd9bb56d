// The order's driver map: asked for at once and every 30 s while the screen is on its
// stack, the pin where the reply puts the driver, and nothing more after going back.
#include "OrdersTestSupport.h"
#include "ScreenCapture.h"
#include "TestWorld.h"
#include "orders/LocationViewController.h"
#include "platform/foundation/ImageCache.h"
#include "platform/map/AnnotationView.h"
#include "platform/map/MapView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/core/Layer.h"
#include "platform/ui/navigation/BarButtonItem.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/navigation/NavigationItem.h"
#include "platform/ui/navigation/Window.h"
#include "ui/DriverAnnotation.h"
#include "ui/DriverAnnotationView.h"

#include <QtTest>

using namespace orderstest;

namespace {

QJsonObject orderRecord()
{
    // driverBh is sent with each position request, driverStatus 2 becomes the pin's status text,
    // and the photo path ends in hz0007.png, the name the server is told in init to answer with a
    // PNG.
    return QJsonObject{{"orderID", "20001"},
                       {"driverStatus", "2"},
                       {"driverBh", "HZ0007"},
                       {"driverName", "王师傅"},
                       {"driverTel", "13900000007"},
                       {"driverLevel", 8},
                       {"driverPhotoUrl", "photo/hz0007.png"}};
}

} // namespace

class TestLocationViewController : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestWorld> m_world;
    // Borrowed from the world and not owned; it stays valid only while m_world lives.
    VirtualClockScope *m_clock = nullptr;
    std::unique_ptr<LogCapture> m_log;
    QPointer<NavigationController> m_nav;
    QPointer<LocationViewController> m_screen;

    RecordingServer &server() { return m_world->server(); }
    int asked() { return server().count(QStringLiteral("driverPosition.do")); }
    // Counts one log line for each position reply that is handled, whether or not it carries a
    // position, as the no-position test shows.
    int applied() { return linesStartingWith(*m_log, QStringLiteral("获取经纬度坐标 = ")); }

    void open()
    {
        m_nav = new NavigationController(new ViewController);
        UiTestDriver::showRoot(m_nav);
        m_screen = new LocationViewController;
        m_screen->setGPSInfo(orderRecord());
        m_screen->setHidesBottomBarWhenPushed(true);
        m_nav->pushViewController_animated(m_screen, true);
        UiTestDriver::settle();
    }

    void answerWith(const QByteArray &body) { server().reply(QStringLiteral("driverPosition.do"), body); }

    // The pin's coordinate, or nothing when there is none.
    std::optional<CLLocationCoordinate2D> pin()
    {
        // The first annotation is taken as the driver's pin; other tests check that the list still
        // holds only that one.
        const QList<DriverAnnotation *> pins = m_screen->cAnnotations();
        if (pins.isEmpty())
            return std::nullopt;
        return pins.first()->coordinate();
    }

    // The pin's view once the first reply has placed it and its drop is over.
    AnnotationView *openUntilThePinHasLanded()
    {
        open();
        if (!waitFor([&] { return pin().has_value(); }))
            return nullptr;
        // One virtual second lets the pin's drop animation end, so later checks find no animation
        // running.
        m_clock->advance(1000);
        return m_screen->lMapView()->viewForAnnotation(m_screen->cAnnotations().first());
    }

    void tick()
    {
        const int before = applied();
        // A QVERIFY failure in this helper returns from the helper only; the failure is still
        // recorded for the test.
        m_clock->advanceSeconds(DriverRefreshSeconds);
        QVERIFY(waitFor([&] { return applied() == before + 1; }));
    }

private slots:
    void init()
    {
        m_world = std::make_unique<TestWorld>(TestWorld::Recording);
        m_clock = &m_world->clock;
        // The shared cache is emptied so each test fetches the photo again, which the fetched-once
        // test then counts.
        ImageCache::shared().clearForTesting();
        m_log = std::make_unique<LogCapture>();
        m_world->signIn();
        // The customer's position, where the map is centred; the shared instance outlives the
        // world, so cleanup resets it.
        DriverAPI::sharedInstance().setDLocation(Location(30.2741, 120.1551));
        // The default answer, with the coordinates as text, for every test that does not set its
        // own.
        answerWith(R"({"lat":"30.27","lon":"120.15"})");
        server().reply(QStringLiteral("hz0007.png"), pngOf(Qt::darkGreen));
    }

    void cleanup()
    {
        UiTestDriver::waitForMainQueue();
        DriverAPI::sharedInstance().setDLocation(Location());
        m_log.reset();
        m_world.reset();
    }

    void asksAtOnceThenEveryIntervalAndStopsAfterBack()
    {
        // Taken before the push so the interval is measured from opening, not from the end of the
        // slide.
        const QDateTime opened = Clock::now();
        open();
        QVERIFY(waitFor([&] { return applied() == 1; }));
        QCOMPARE(asked(), 1);
        QCOMPARE(server().lastValue(QStringLiteral("driverPosition.do"), QStringLiteral("driverBh")),
                 QStringLiteral("HZ0007"));
        // Just before the interval is up, then at it (the push's slide took some of it).
        m_clock->advance(Clock::now().msecsTo(opened.addMSecs(DriverRefreshSeconds * 1000 - 100)));
        UiTestDriver::waitForMainQueue();
        QCOMPARE(asked(), 1);
        m_clock->advance(100);
        QVERIFY(waitFor([&] { return applied() == 2; }));
        tick();
        QCOMPARE(asked(), 3);
        ScreenCapture::capture(m_nav, QStringLiteral("LocationViewController"));

        // Back through the custom left button; five more intervals then pass with no new request,
        // so the timer stopped with the pop.
        QVERIFY(UiTestDriver::tap(m_screen->navigationItem()->leftBarButtonItem()->customView()));
        UiTestDriver::settle();
        QCOMPARE(m_nav->viewControllers().size(), 1);
        m_clock->advanceSeconds(5 * DriverRefreshSeconds);
        UiTestDriver::waitForMainQueue();
        QCOMPARE(asked(), 3);
    }

    void thePinStandsWhereTheReplyPutsTheDriver_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("texts") << QByteArray(R"({"lat":"30.27","lon":"120.15"})");
        QTest::newRow("numbers") << QByteArray(R"({"lat":30.27,"lon":120.15})");
    }
    void thePinStandsWhereTheReplyPutsTheDriver()
    {
        QFETCH(QByteArray, reply);
        answerWith(reply);
        open();
        QVERIFY(waitFor([&] { return pin().has_value(); }));
        // The expected value is 30.27 held as a float and widened, so the position reaches the pin
        // as a float.
        QCOMPARE(pin()->latitude, double(30.27f));
        QCOMPARE(pin()->longitude, double(120.15f));
        // The map stays where it was put: on the customer.
        QCOMPARE(m_screen->lMapView()->region().center.latitude, 30.2741);
        auto *view = dynamic_cast<DriverAnnotationView *>(
            m_screen->lMapView()->viewForAnnotation(m_screen->cAnnotations().first()));
        QVERIFY(view);
        QCOMPARE(view->statusLabel()->text(), QStringLiteral("预约"));
        QVERIFY(!view->canShowCallout());
    }

    void aReplyWithoutAPositionKeepsThePin()
    {
        open();
        QVERIFY(waitFor([&] { return pin().has_value(); }));
        // A reply without lat and lon, and then a failed request, must both leave the pin at its
        // last position.
        answerWith(R"({"result":0})");
        tick();
        QVERIFY(pin());
        QCOMPARE(pin()->latitude, double(30.27f));
        server().fail(QStringLiteral("driverPosition.do"));
        tick();
        QCOMPARE(pin()->longitude, double(120.15f));
    }

    // Each reply moves the same pin; it does not drop again.
    void aNewPositionMovesThePinItKeeps()
    {
        QPointer<AnnotationView> view = openUntilThePinHasLanded();
        QVERIFY(view);
        DriverAnnotation *annotation = m_screen->cAnnotations().first();
        answerWith(R"({"lat":"30.28","lon":"120.16"})");
        tick();
        // Still the same single annotation with the same view; the centre matching the converted
        // point and no animation keys show it was moved, not dropped again.
        QCOMPARE(m_screen->cAnnotations(), QList<DriverAnnotation *>{annotation});
        QCOMPARE(m_screen->lMapView()->viewForAnnotation(annotation), view.data());
        QCOMPARE(pin()->latitude, double(30.28f));
        QCOMPARE(view->center(), m_screen->lMapView()->convertCoordinate_toPointToView(*pin(), nullptr));
        QVERIFY(view->layer()->animationKeys().isEmpty());
    }

    // The first ask is still on its way when the refresh's answer shows the driver; the
    // older position, arriving last, is dropped.
    void anOlderPositionArrivingLastIsDropped()
    {
        // The first request is held unanswered, so the refresh that follows one interval later is
        // the one that places the pin.
        server().holdNext(QStringLiteral("driverPosition.do"));
        open();
        QVERIFY(waitFor([&] { return server().held().waiting() == 1; }));
        answerWith(R"({"lat":"30.28","lon":"120.16"})");
        m_clock->advanceSeconds(DriverRefreshSeconds);
        QVERIFY(waitFor([&] { return pin().has_value(); }));
        QCOMPARE(asked(), 2);
        // The older answer arrives last: it is still handled, so the count reaches 2, but the pin
        // keeps the newer position.
        server().held().answerOldest(R"({"lat":"30.27","lon":"120.15"})");
        QVERIFY(waitFor([&] { return applied() == 2; }));
        QCOMPARE(pin()->latitude, double(30.28f));
        QCOMPARE(pin()->longitude, double(120.16f));
    }

    // Back from a screen pushed over the map, the pin drops in again.
    void comingBackReplaysThePin()
    {
        QPointer<AnnotationView> before = openUntilThePinHasLanded();
        QVERIFY(before);
        DriverAnnotation *annotation = m_screen->cAnnotations().first();
        QVERIFY(before->layer()->animationKeys().isEmpty());

        // Pushing and popping without animation gives the pin a new view whose basic animation
        // replays the drop at the same position.
        m_nav->pushViewController_animated(new ViewController, false);
        UiTestDriver::waitForMainQueue();
        m_nav->popViewControllerAnimated(false);
        UiTestDriver::waitForMainQueue();
        QCOMPARE(m_nav->topViewController(), m_screen.data());
        QCOMPARE(m_screen->cAnnotations(), QList<DriverAnnotation *>{annotation});
        AnnotationView *after = m_screen->lMapView()->viewForAnnotation(annotation);
        QVERIFY(after);
        QVERIFY(after != before.data());
        QVERIFY(after->layer()->animationKeys().contains(QStringLiteral("basic")));
        QCOMPARE(pin()->latitude, double(30.27f));
    }

    void noPositionYetMeansNoPin()
    {
        // A result of 0 is handled as one reply, but no pin is made.
        answerWith(R"({"result":0})");
        open();
        QVERIFY(waitFor([&] { return applied() == 1; }));
        QVERIFY(!pin());
    }

    void thePhotoIsFetchedOnceAndShownOnThePin()
    {
        open();
        // The pixel at 20,20 turning dark green shows that the fetched photo now sits on the pin's
        // driver info.
        QVERIFY(waitFor([&] {
            const QList<DriverAnnotation *> pins = m_screen->cAnnotations();
            return !pins.isEmpty()
                   && pins.first()->dDriverInfo().dDriverPic().pixelColor(20, 20) == QColor(Qt::darkGreen);
        }));
        tick();
        tick();
        // Two further refreshes still leave a single photo request.
        QCOMPARE(server().count(QStringLiteral("hz0007.png")), 1);
    }
};

VEROLT_UI_TEST_MAIN(TestLocationViewController)
#include "tst_LocationViewController.moc"
