// Distances and tile numbers: the rules built on them must come out the same everywhere.
#include "platform/map/GeoMath.h"

#include <QtTest>

class TestGeoMath : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives two points in degrees, the expected great-circle distance in metres and the
    // allowed error. The 111195.08 m per degree implies a sphere of about 6,371,009 m, so the
    // antipodal row is half its circumference: π × R ≈ 20,015,114 m.
    void distance_data()
    {
        QTest::addColumn<double>("lat1");
        QTest::addColumn<double>("lon1");
        QTest::addColumn<double>("lat2");
        QTest::addColumn<double>("lon2");
        QTest::addColumn<double>("metres");
        QTest::addColumn<double>("tolerance");
        // One degree of a great circle on a sphere of the mean radius.
        QTest::newRow("one degree of latitude") << 0.0 << 0.0 << 1.0 << 0.0 << 111195.08 << 0.01;
        // At latitude 60 one degree of longitude is a little under cos 60 × 111195 ≈ 55597.5 m,
        // because the great circle bows poleward off the parallel.
        QTest::newRow("one degree of longitude at 60") << 60.0 << 10.0 << 60.0 << 11.0 << 55597.01 << 0.01;
        QTest::newRow("same point") << 30.259 << 120.148 << 30.259 << 120.148 << 0.0 << 0.0;
        QTest::newRow("antipodes") << 30.0 << 120.0 << -30.0 << -60.0 << 20015114.4 << 1.0;
        // Longitudes 179.9 and -179.9 are 0.2° apart across the seam, so the distance is 0.2 ×
        // 111195.08 ≈ 22239 m. A plain difference of 359.8° would give nearly the whole equator.
        QTest::newRow("across the date line") << 0.0 << 179.9 << 0.0 << -179.9 << 22239.02 << 0.01;
        // Hangzhou railway station to the east station, about 6 km.
        QTest::newRow("two stations") << 30.2435 << 120.1825 << 30.2905 << 120.2125 << 5967.73 << 0.01;
    }
    void distance()
    {
        QFETCH(double, lat1);
        QFETCH(double, lon1);
        QFETCH(double, lat2);
        QFETCH(double, lon2);
        QFETCH(double, metres);
        QFETCH(double, tolerance);
        const double d = GeoDistanceMeters({lat1, lon1}, {lat2, lon2});
        // On failure the message prints the computed distance to three decimals.
        QVERIFY2(std::abs(d - metres) <= tolerance, qPrintable(QString::number(d, 'f', 3)));
        // Swapping the two points must give the same distance.
        QCOMPARE(GeoDistanceMeters({lat2, lon2}, {lat1, lon1}), d);
    }

    // Published slippy-map tile numbers of known places.
    void tileNumbers_data()
    {
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lon");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        // At zoom 0 there is a single tile, 0,0, wherever the point lies.
        QTest::newRow("the world") << 10.0 << 10.0 << 0 << 0 << 0;
        QTest::newRow("null island, zoom 1") << 0.0 << 0.0 << 1 << 1 << 1;
        // Example: x = floor((13.405 + 180) / 360 × 2^10) = floor(550.13) = 550.
        QTest::newRow("Berlin, zoom 10") << 52.5200 << 13.4050 << 10 << 550 << 335;
        QTest::newRow("Munich, zoom 18") << 48.1372 << 11.5756 << 18 << 139501 << 90975;
        QTest::newRow("London, zoom 12") << 51.5074 << -0.1278 << 12 << 2046 << 1362;
        QTest::newRow("Sydney, zoom 13") << -33.8688 << 151.2093 << 13 << 7536 << 4915;
        QTest::newRow("West Lake, zoom 15") << 30.2590 << 120.1480 << 15 << 27320 << 13492;
        // Latitude 89 lies past the projection's square edge, and the row expects it clamped to
        // row 0.
        QTest::newRow("beyond the north edge") << 89.0 << 0.0 << 4 << 8 << 0;
        // Longitude 180 gives x = 2^3 = 8, one past the last column, and the row expects it
        // clamped to 7.
        QTest::newRow("the date line east") << 0.0 << 180.0 << 3 << 7 << 4;
    }
    void tileNumbers()
    {
        QFETCH(double, lat);
        QFETCH(double, lon);
        QFETCH(int, zoom);
        QFETCH(int, x);
        QFETCH(int, y);
        QCOMPARE(WebMercator::tileX(lon, zoom), x);
        QCOMPARE(WebMercator::tileY(lat, zoom), y);
        // The projection agrees: the point lies inside its tile.
        const QPointF w = WebMercator::project({lat, lon}, zoom);
        // project gives pixels of a world 256 × 2^zoom wide, so dividing by 256 gives the tile.
        // The min applies the same clamp as the tile functions: at zoom 3, 2048 / 256 = 8 becomes
        // 7.
        QCOMPARE(std::min(int(w.x() / 256), (1 << zoom) - 1), x);
        QCOMPARE(std::min(int(w.y() / 256), (1 << zoom) - 1), y);
    }

    void projectionRoundTrip()
    {
        // The fractional zoom 7.3 and the points near the edges (85° and 179.999°) check that
        // unproject undoes project to 1e-9 degrees, not only at whole zooms.
        for (double zoom : {0.0, 7.3, 15.0, 19.0}) {
            for (const CLLocationCoordinate2D c :
                 {CLLocationCoordinate2D{30.259, 120.148}, CLLocationCoordinate2D{-45.5, -73.25},
                  CLLocationCoordinate2D{85.0, 179.999}}) {
                const CLLocationCoordinate2D back = WebMercator::unproject(WebMercator::project(c, zoom), zoom);
                QVERIFY(std::abs(back.latitude - c.latitude) < 1e-9);
                QVERIFY(std::abs(back.longitude - c.longitude) < 1e-9);
            }
        }
    }
};

// No application object is made, because nothing here needs an event loop.
QTEST_APPLESS_MAIN(TestGeoMath)
#include "tst_GeoMath.moc"
