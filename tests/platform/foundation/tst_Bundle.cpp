#include "core/LogCapture.h"
#include "platform/foundation/Bundle.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

class TestBundle : public QObject
{
    Q_OBJECT
private:
    // Made below the home folder and removed with its contents when the test object is destroyed.
    QTemporaryDir m_dir{QDir::homePath() + QStringLiteral("/bundle-XXXXXX")};

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QDir root(m_dir.path());
        QVERIFY(root.mkpath("images") && root.mkpath("bundle"));
        QImage png(4, 3, QImage::Format_ARGB32);
        png.fill(Qt::blue);
        QVERIFY(png.save(root.filePath("images/photo.png")));
        QVERIFY(png.save(root.filePath("images/plain.png")));
        QImage twice(8, 6, QImage::Format_ARGB32);
        twice.fill(Qt::red);
        // Only photo has a doubled drawing; plain has none, which the density rows rely on.
        QVERIFY(twice.save(root.filePath("images/photo@2x.png")));
        QFile plist(root.filePath("bundle/daijiaaddress1.plist"));
        QVERIFY(plist.open(QIODevice::WriteOnly));
        // The content does not matter, only the path that is found.
        plist.write("<plist/>");
        plist.close();
        Bundle::setResourceRootForTesting(m_dir.path());
    }
    void cleanupTestCase() { Bundle::setResourceRootForTesting(QString()); }

    void pngByFileName()
    {
        const QImage image = Bundle::imageNamed("photo.png");
        QCOMPARE(image.size(), QSize(4, 3));
        QCOMPARE(QColor(image.pixel(0, 0)), QColor(Qt::blue));
    }

    void nameWithoutExtensionMeansPng() { QCOMPARE(Bundle::imageNamed("plain").size(), QSize(4, 3)); }

    // A screen of two device pixels a point gets the picture drawn twice as large, marked
    // as such; one without a larger drawing keeps the plain picture.
    void pictureForTheScreensDensity_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QSize>("pixels");
        QTest::addColumn<qreal>("pictureRatio");
        QTest::newRow("1x") << "photo.png" << 1.0 << QSize(4, 3) << 1.0;
        // A ratio of 1.25 keeps the plain picture while 1.5 takes the doubled one, so the switch
        // lies between those two ratios.
        QTest::newRow("1.25x keeps the plain one") << "photo.png" << 1.25 << QSize(4, 3) << 1.0;
        QTest::newRow("2x") << "photo.png" << 2.0 << QSize(8, 6) << 2.0;
        QTest::newRow("1.5x, no extension") << "photo" << 1.5 << QSize(8, 6) << 2.0;
        QTest::newRow("2x, none drawn larger") << "plain.png" << 2.0 << QSize(4, 3) << 1.0;
    }
    void pictureForTheScreensDensity()
    {
        QFETCH(QString, name);
        QFETCH(qreal, ratio);
        QFETCH(QSize, pixels);
        QFETCH(qreal, pictureRatio);
        const QImage image = Bundle::imageNamed(name, ratio);
        QCOMPARE(image.size(), pixels);
        QCOMPARE(image.devicePixelRatio(), pictureRatio);
        // A lookup at the default ratio must still give 4x3 after a doubled lookup, so cached
        // pictures are kept apart by ratio as well as name.
        QCOMPARE(Bundle::imageNamed(name).size(), QSize(4, 3)); // the plain one is cached apart
    }

    void missingImageIsNullAndLoggedOnce()
    {
        LogCapture log;
        const QImage image = Bundle::imageNamed("nothing.png");
        const QStringList lines = log.lines();
        QVERIFY(image.isNull());
        // One failed lookup writes exactly one log line.
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines.first().contains("nothing.png"));
    }

    void resourcePaths()
    {
        QCOMPARE(Bundle::pathForResource("daijiaaddress1", "plist"), m_dir.path() + "/bundle/daijiaaddress1.plist");
        // The extension must match: the file with the right name but another extension is not
        // found.
        QVERIFY(Bundle::pathForResource("daijiaaddress1", "txt").isNull());
        QVERIFY(Bundle::pathForResource("missing", "plist").isNull());
    }

    // The pictures compiled into the program all load, each drawing as a picture.
    void compiledInPicturesLoad()
    {
        // Clearing the root sends lookups to the compiled-in :/images resources. The root is set
        // again at the end for the tests that follow.
        Bundle::setResourceRootForTesting(QString());
        const QStringList names = QDir(":/images").entryList(QDir::Files);
        QVERIFY(names.contains("map_coor.png"));
        // A name with a doubled extension is expected exactly as it stands.
        QVERIFY(names.contains("bg.png.png"));
        for (const QString &name : names) {
            QVERIFY2(!name.endsWith(".svg"), qPrintable(name));
            if (!name.contains("@2x"))
                QVERIFY2(names.contains(name.chopped(4) + "@2x.png"), qPrintable(name));
            QVERIFY2(!Bundle::imageNamed(name).isNull(), qPrintable(name));
        }
        Bundle::setResourceRootForTesting(m_dir.path());
    }
};

QTEST_MAIN(TestBundle)
#include "tst_Bundle.moc"
