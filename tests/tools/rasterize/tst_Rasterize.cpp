/*
 * Tests the SVG rasterizer from the outside. `Rasterize::drawing()` renders one file at the width
 * and height the drawing declares, onto a transparent ground, and gives a null image for a file
 * that is unreadable, sizeless, empty or absent. `Rasterize::toDirectory()` writes a 1x and an @2x
 * PNG for each drawing into an output directory, naming each after the file with only its last
 * extension replaced, and fails as a whole if any one drawing cannot be drawn. Each test writes
 * its inputs into the temporary directory the test object owns for its lifetime.
 */
#include "Rasterize.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

class TestRasterize : public QObject
{
    Q_OBJECT
private:
    // Shared by every test function of this object, so the file names used in different tests must
    // not depend on each other's leftovers.
    QTemporaryDir m_dir;

    // Returns an empty string when the file cannot be opened or not every byte was written, so a
    // failed write cannot pass as a real path.
    QString write(const QString &name, const QByteArray &content)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
            return QString();
        return path;
    }

private slots:
    void drawnAtItsOwnSizeOnATransparentGround()
    {
        // The rectangle covers only the left 15 of the 30 columns, so column 5 must be red and
        // column 25 must keep the transparent ground.
        const QString path =
            write("我要代驾_返回.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"30\" height=\"20\">"
                                       "<rect width=\"15\" height=\"20\" fill=\"#ff0000\"/></svg>");
        const QImage image = Rasterize::drawing(path);
        QCOMPARE(image.size(), QSize(30, 20));
        QCOMPARE(QColor(image.pixel(5, 10)), QColor(Qt::red));
        QCOMPARE(qAlpha(image.pixel(25, 10)), 0);
    }

    void nothingToDraw_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not a drawing") << QByteArray("plain text");
        QTest::newRow("no size") << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
        // Each row is written over the same bad.svg, so every row sees only its own content.
        QTest::newRow("empty") << QByteArray();
    }
    void nothingToDraw()
    {
        QFETCH(QByteArray, content);
        QVERIFY(Rasterize::drawing(write("bad.svg", content)).isNull());
        // A path that was never written must give a null image as well.
        QVERIFY(Rasterize::drawing(m_dir.filePath("missing.svg")).isNull());
    }

    // The picture keeps every dot before the last extension: "bg.png.svg" is "bg.png.png".
    void directoryOfPicturesByName()
    {
        const QByteArray square = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\">"
                                  "<rect width=\"4\" height=\"4\" fill=\"#0000ff\"/></svg>";
        const QStringList drawings{write("bg.png.svg", square), write("map_coor.svg", square)};
        // The test never creates this directory, so a passing call must make it itself.
        const QString out = m_dir.filePath("out/images");
        QVERIFY(Rasterize::toDirectory(out, drawings));
        QCOMPARE(QDir(out).entryList(QDir::Files),
                 QStringList({"bg.png.png", "bg.png@2x.png", "map_coor.png", "map_coor@2x.png"}));
        QCOMPARE(QImage(out + "/bg.png.png").size(), QSize(4, 4));
        // Twice the dots for a screen of two device pixels a point, drawn, not enlarged.
        const QImage twice(out + "/bg.png@2x.png");
        QCOMPARE(twice.size(), QSize(8, 8));
        // Pixel (7,7) is the far corner of the 8 by 8 image, which the square fills only when it
        // is drawn at twice the size.
        QCOMPARE(twice.pixelColor(7, 7), QColor(Qt::blue));
        // One that cannot be drawn fails the whole step.
        QVERIFY(!Rasterize::toDirectory(out, {write("bad.svg", "x")}));
    }
};

QTEST_MAIN(TestRasterize)
#include "tst_Rasterize.moc"
