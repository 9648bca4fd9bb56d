// Fixes reach the delegate through our distance filter; failures are reported, never fatal.
#include "BuildConfig.h"
#include "platform/map/GeoMath.h"
#include "platform/map/LocationService.h"
#include "platform/map/PositionSource.h"

#include <QtTest>

namespace {
// Records every callback, so the tests can count the positions passed on, the stop notices and the
// error texts.
struct Listener : LocationServiceDelegate
{
    QList<CLLocationCoordinate2D> fixes;
    int stops = 0;
    QStringList failures;
    void didUpdateUserLocation(const UserLocation &u) override { fixes.append(u.location()); }
    void didStopLocatingUser() override { ++stops; }
    void didFailToLocateUserWithError(const QString &e) override { failures.append(e); }
};

// A point the given number of metres north of c.
CLLocationCoordinate2D north(CLLocationCoordinate2D c, double metres)
{
    // 111195.0802335329 m is one degree of latitude on the sphere the distance function uses.
    // Moving only the latitude by metres divided by that gives a point exactly that far away along
    // the meridian.
    return {c.latitude + metres / 111195.0802335329, c.longitude};
}

const CLLocationCoordinate2D kStart{30.2590, 120.1480};
} // namespace

class TestLocationService : public QObject
{
    Q_OBJECT

private slots:
    // The distance filter and the source factory belong to the class, not to one service, so they
    // are reset after each test or they would carry into the next one.
    void cleanup()
    {
        LocationService::setDistanceFilter(0);
        LocationService::setDefaultSourceFactoryForTesting({});
    }

    void theDistanceFilterIsTheClasss_data()
    {
        QTest::addColumn<double>("metres");
        QTest::addColumn<bool>("passed");
        // With the filter at 5 m, a 4.9 m step is dropped, a 5.1 m step passes and a repeated
        // point is dropped.
        QTest::newRow("4.9 m") << 4.9 << false;
        QTest::newRow("5.1 m") << 5.1 << true;
        QTest::newRow("no movement") << 0.0 << false;
    }
    void theDistanceFilterIsTheClasss()
    {
        QFETCH(double, metres);
        QFETCH(bool, passed);
        LocationService::setDistanceFilter(5.0);
        QCOMPARE(LocationService::distanceFilter(), 5.0);
        auto *fake = new FakePositionSource;
        // The service owns the source through the unique_ptr. The raw pointer stays usable only
        // while the service lives.
        LocationService service{std::unique_ptr<PositionSource>(fake)};
        Listener listener;
        service.setDelegate(&listener);
        service.startUserLocationService();
        fake->pushFix(kStart); // the first fix always passes
        fake->pushFix(north(kStart, metres));
        QCOMPARE(listener.fixes.size(), passed ? 2 : 1);
        // Checks the helper itself: the step really is the given number of metres, to within 1e-6.
        QCOMPARE(std::abs(GeoDistanceMeters(kStart, north(kStart, metres)) - metres) < 1e-6, true);
    }

    void smallStepsCountFromTheLastFixPassedOn()
    {
        LocationService::setDistanceFilter(5.0);
        auto *fake = new FakePositionSource;
        LocationService service{std::unique_ptr<PositionSource>(fake)};
        Listener listener;
        service.setDelegate(&listener);
        service.startUserLocationService();
        // Distance counts from the last position handed on, not the last one received. 0 passes; 2
        // and 4 are under 5 m from it; 6 is 6 m from 0 and passes; 8 is only 2 m from 6. Measured
        // step to step, every 2 m step would be dropped.
        for (int i = 0; i <= 4; ++i)
            fake->pushFix(north(kStart, i * 2.0)); // 0, 2, 4, 6, 8 m
        QCOMPARE(listener.fixes.size(), 2);        // 0 and 6
        QVERIFY(std::abs(GeoDistanceMeters(listener.fixes[1], kStart) - 6.0) < 1e-6);
        // The service's own location is the last position passed on (6 m), not the last one
        // received (8 m).
        QCOMPARE(service.userLocation().location().latitude, listener.fixes[1].latitude);
    }

    void startStopAndFailure()
    {
        auto *fake = new FakePositionSource;
        LocationService service{std::unique_ptr<PositionSource>(fake)};
        Listener listener;
        service.setDelegate(&listener);
        // The source is not running yet, so this position is not delivered.
        fake->pushFix(kStart); // not started: nothing
        service.startUserLocationService();
        QVERIFY(fake->isRunning());
        fake->pushFix(kStart);
        // A NaN latitude and a latitude of 91 are both rejected, which leaves only the one valid
        // position.
        fake->pushFix({qQNaN(), 120.0}); // nonsense from a source is no fix
        fake->pushFix({91.0, 120.0});
        QCOMPARE(listener.fixes.size(), 1);
        // The source's error text reaches the delegate unchanged.
        fake->fail(QStringLiteral("access denied"));
        QCOMPARE(listener.failures, QStringList{QStringLiteral("access denied")});
        service.stopUserLocationService();
        QVERIFY(!fake->isRunning());
        QCOMPARE(listener.stops, 1);
        service.stopUserLocationService(); // a second stop says nothing
        QCOMPARE(listener.stops, 1);
        // After the stop, a position is not delivered even when it is 100 m away.
        fake->pushFix(north(kStart, 100));
        QCOMPARE(listener.fixes.size(), 1);
    }

    void aDelegateGoneHearsNothing()
    {
        auto *fake = new FakePositionSource;
        LocationService service{std::unique_ptr<PositionSource>(fake)};
        // The listener also derives from QObject. The test requires that a position arriving after
        // the listener is deleted neither crashes nor stops the service from keeping the location.
        struct QListener : QObject, Listener
        {
        };
        auto *listener = new QListener;
        service.setDelegate(listener);
        service.startUserLocationService();
        delete listener;
        fake->pushFix(kStart); // no crash
        QCOMPARE(service.userLocation().location().latitude, kStart.latitude);
    }

    void screensThatMakeTheirOwnServiceGetTheTestsSource()
    {
        FakePositionSource *made = nullptr;
        // The factory replaces the default source for services built without one. made is captured
        // by reference and set only when the service calls the factory, so it stays null until the
        // service is constructed.
        LocationService::setDefaultSourceFactoryForTesting([&made] {
            auto source = std::make_unique<FakePositionSource>();
            made = source.get();
            return source;
        });
        LocationService service;
        QCOMPARE(service.source(), static_cast<PositionSource *>(made));
        Listener listener;
        service.setDelegate(&listener);
        service.startUserLocationService();
        made->pushFix(kStart);
        QCOMPARE(listener.fixes.size(), 1);
    }

    void theLocalRunsReplayGivesFixesAtWestLake()
    {
        // Environment variables pick an NMEA replay file from the source tree. They are removed at
        // the end so later tests get the default source.
        qputenv("VEROLT_POSITION_SOURCE", "nmea");
        qputenv("VEROLT_NMEA_FILE", VEROLT_SOURCE_DIR "/resources/position/west-lake.nmea");
        LocationService service;
        Listener listener;
        service.setDelegate(&listener);
        service.startUserLocationService();
        // Spins the event loop for up to 10 s of real time until the replay's first position
        // arrives.
        QTRY_VERIFY_WITH_TIMEOUT(!listener.fixes.isEmpty(), 10000);
        QVERIFY(listener.failures.isEmpty());
        QVERIFY(GeoDistanceMeters(listener.fixes[0], {30.2590, 120.1480}) < 1000);
        service.stopUserLocationService();
        qunsetenv("VEROLT_POSITION_SOURCE");
        qunsetenv("VEROLT_NMEA_FILE");
    }

    void anUnknownSystemSourceFailsLaterWithoutACrash()
    {
        qputenv("VEROLT_POSITION_SOURCE", "no-such-plugin");
        LocationService service;
        Listener listener;
        service.setDelegate(&listener);
        service.startUserLocationService();
        // The failure must come later from the event loop, not synchronously inside start.
        // QTRY_COMPARE then waits for it.
        QVERIFY(listener.failures.isEmpty()); // not from inside start
        QTRY_COMPARE(listener.failures.size(), 1);
        qunsetenv("VEROLT_POSITION_SOURCE");
    }
};

// Creates a QCoreApplication without a GUI, so the QTRY waits have an event loop to spin.
QTEST_GUILESS_MAIN(TestLocationService)
#include "tst_LocationService.moc"
