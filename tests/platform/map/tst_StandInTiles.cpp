// The stand-in's tiles: which paths are tiles, and that they show the city where the
// map's own projection puts it.
#include "stand-in-server/TileRenderer.h"

#include "platform/map/GeoMath.h"

#include <QImage>
#include <QtTest>

class TestStandInTiles : public QObject
{
    Q_OBJECT

private slots:
    void paths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("served");
        // Zoom 13 lies within the deepest zoom level, and these x and y fit its grid.
        QTest::newRow("West Lake, zoom 13") << QStringLiteral("/tiles/13/6830/3373.png") << true;
        QTest::newRow("the world") << QStringLiteral("/tiles/0/0/0.png") << true;
        QTest::newRow("beyond the deepest zoom") << QStringLiteral("/tiles/20/0/0.png") << false;
        // At zoom 3 the grid is 2^3 = 8 tiles wide, so x runs from 0 to 7 and 8 falls outside.
        QTest::newRow("x outside the grid") << QStringLiteral("/tiles/3/8/0.png") << false;
        QTest::newRow("negative") << QStringLiteral("/tiles/3/-1/0.png") << false;
        QTest::newRow("not a png") << QStringLiteral("/tiles/3/1/1.jpg") << false;
        QTest::newRow("a step out") << QStringLiteral("/tiles/3/../1.png") << false;
        QTest::newRow("trailing rubbish") << QStringLiteral("/tiles/3/1/1.png/x") << false;
    }
    void paths()
    {
        QFETCH(QString, path);
        QFETCH(bool, served);
        // Set to -1 so that a parse that fails part-way never leaves zeros that look like a real
        // tile.
        int z = -1, x = -1, y = -1;
        const bool parsed = TileRenderer::parsePath(path, &z, &x, &y);
        // A path counts as served only if it parses and the renderer also yields a PNG. A row can
        // fail at either step.
        QCOMPARE(parsed && TileRenderer::png(z, x, y).has_value(), served);
    }

    void theLakeIsWaterWhereTheMapPutsIt()
    {
        const CLLocationCoordinate2D lake{30.2450, 120.1470}; // mid-lake
        const int z = 14;
        const int x = WebMercator::tileX(lake.longitude, z), y = WebMercator::tileY(lake.latitude, z);
        const auto png = TileRenderer::png(z, x, y);
        QVERIFY(png);
        // Rendering the same tile twice must give the same bytes.
        QCOMPARE(*TileRenderer::png(z, x, y), *png);
        const QImage tile = QImage::fromData(*png);
        QCOMPARE(tile.size(), QSize(256, 256));
        // project gives a pixel position in the whole world at zoom z. Subtracting the tile's
        // origin (x*256, y*256) gives the pixel inside this 256-pixel tile.
        const QPointF w = WebMercator::project(lake, z) - QPointF(x * 256.0, y * 256.0);
        // This is the colour the tile must show at mid-lake.
        QCOMPARE(tile.pixelColor(w.toPoint()), QColor(170, 211, 223));
        // And land a little way north of the shore, in the city.
        const CLLocationCoordinate2D city{30.2700, 120.1550};
        const int cx = WebMercator::tileX(city.longitude, z), cy = WebMercator::tileY(city.latitude, z);
        const QImage cityTile = QImage::fromData(*TileRenderer::png(z, cx, cy));
        const QPointF c = WebMercator::project(city, z) - QPointF(cx * 256.0, cy * 256.0);
        // A point north of the shore must not be painted in the lake's colour.
        QVERIFY(cityTile.pixelColor(c.toPoint()) != QColor(170, 211, 223));
    }
};

QTEST_MAIN(TestStandInTiles)
#include "tst_StandInTiles.moc"
