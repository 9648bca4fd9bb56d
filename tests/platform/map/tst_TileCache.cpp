// Map tiles: judged by the size their header claims before a pixel is decoded, decoded
// off the URL session's worker so that no request waits behind them, asked again 20 s
// after a failure; the tiles an earlier build kept in the sandbox dropped without
// following a link.
#include "core/LoopbackHttpServer.h"
#include "core/VirtualClockScope.h"
#include "platform/foundation/CacheFolder.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/ProcessStatus.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UrlSession.h"
#include "platform/map/TileCache.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

#include <atomic>

namespace {

QByteArray pngOf(QSize size, QImage::Format format = QImage::Format_ARGB32)
{
    QImage image(size, format);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Flat, so a few hundred kilobytes on the wire; 62 MiB once decoded (more than the C
// library ever keeps for reuse, so decoding one would always show in the peak).
QByteArray hostileTile()
{
    return pngOf(QSize(5700, 5700), QImage::Format_Grayscale16);
}

QString tilePath(int z, int x, int y)
{
    return QStringLiteral("/tiles/%1/%2/%3.png").arg(z).arg(x).arg(y);
}

bool onDisk(int z, int x, int y)
{
    return QFile::exists(TileCache::diskDirectory() + QStringLiteral("%1/%2/%3.png").arg(z).arg(x).arg(y));
}

} // namespace

class TestTileCache : public QObject
{
    Q_OBJECT

private slots:
    // Before anything has made the tile cache: an earlier build's tiles in the sandbox,
    // a link to a folder of someone else's.
    void initTestCase()
    {
        QVERIFY(m_outside.isValid());
        for (int i = 0; i < 40; ++i) {
            QFile file(m_outside.filePath(QStringLiteral("%1.png").arg(i)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("tile");
        }
        QVERIFY(QDir().mkpath(QFileInfo(oldTiles()).path()));
        QVERIFY(QFile::link(m_outside.path(), oldTiles()));
    }

    // The old tiles go at the first start; when they are a link, only the link goes.
    void anOldLinkedTileFolderGoesAsALink()
    {
        TileCache::shared();
        CacheFolder::diskPool().waitForDone();
        QVERIFY(!QFileInfo(oldTiles()).isSymLink());
        QVERIFY(!QFileInfo::exists(oldTiles()));
        QCOMPARE(QDir(m_outside.path()).entryList(QDir::Files).size(), 40);
    }

    void init()
    {
        m_server.clearRoutes();
        m_server.clearRequests();
        TileCache::shared().clearMemory();
        TileCache::shared().setUrlTemplate(
            QStringLiteral("http://127.0.0.1:%1/tiles/{z}/{x}/{y}.png").arg(m_server.port()));
        QVERIFY(CacheFolder::remove(TileCache::diskDirectory()));
    }

    void aTileIsJudgedByTheSizeItsHeaderClaims_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("shown");
        QTest::newRow("256") << pngOf(QSize(256, 256)) << true;
        QTest::newRow("512, a dense screen's") << pngOf(QSize(512, 512)) << true;
        QTest::newRow("513") << pngOf(QSize(513, 513)) << false;
        QTest::newRow("5700 in a few kilobytes") << hostileTile() << false;
        QTest::newRow("not square") << pngOf(QSize(256, 128)) << false;
        QTest::newRow("not a picture") << QByteArray("<html>busy</html>") << false;
    }

    // A refused tile counts as failed: the map shows a coarser one or the grid, and
    // nothing of it is kept.
    void aTileIsJudgedByTheSizeItsHeaderClaims()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, shown);
        m_server.setRoute(tilePath(3, 1, 2), body);
        QVERIFY(TileCache::shared().tile(3, 1, 2).isNull());
        QTRY_COMPARE(TileCache::shared().pendingCount(), 0);
        QCOMPARE(!TileCache::shared().tile(3, 1, 2, false).isNull(), shown);
        CacheFolder::diskPool().waitForDone();
        QCOMPARE(onDisk(3, 1, 2), shown);
    }

    // Three tiles that claim 5700 x 5700 pixels: refused from their header, the process
    // never holds their pixels.
    void aHostileTileIsNeverDecoded()
    {
        const QByteArray hostile = hostileTile();
        for (int x = 0; x < 3; ++x)
            m_server.setRoute(tilePath(13, x, 0), hostile);
        QFile refs(QStringLiteral("/proc/self/clear_refs"));
        if (!refs.open(QIODevice::WriteOnly) || refs.write("5") != 1)
            QSKIP("the peak resident memory cannot be reset here");
        refs.close();
        const long peakBefore = ProcessStatus::value("VmHWM:");
        for (int x = 0; x < 3; ++x)
            TileCache::shared().tile(13, x, 0);
        QTRY_COMPARE(m_server.requestCount(), 3);
        QTRY_COMPARE(TileCache::shared().pendingCount(), 0);
        for (int x = 0; x < 3; ++x)
            QVERIFY(TileCache::shared().tile(13, x, 0, false).isNull());
        const long grownKiB = ProcessStatus::value("VmHWM:") - peakBefore;
        QVERIFY2(grownKiB < 16 * 1024, qPrintable(QStringLiteral("peak grew by %1 KiB").arg(grownKiB)));
    }

    // A tile's answer waits for the disk pool, where it is judged and decoded; the
    // session's worker goes on with the next request meanwhile.
    void noRequestWaitsBehindATile()
    {
        m_server.setRoute(tilePath(4, 1, 1), {.action = LoopbackHttpServer::Route::Action::Hold});
        m_server.setRoute(QStringLiteral("/order.do"), R"({"result":1})");
        TileCache::shared().tile(4, 1, 1);
        QTRY_COMPARE(m_server.heldCount(), 1);

        QSemaphore started, release;
        const int threads = CacheFolder::diskPool().maxThreadCount();
        // However the test ends, the pool is handed back.
        const auto unblock = qScopeGuard([&] {
            release.release(threads);
            CacheFolder::diskPool().waitForDone();
        });
        for (int i = 0; i < threads; ++i) {
            CacheFolder::diskPool().start([&] {
                started.release();
                release.acquire();
            });
        }
        QVERIFY(started.tryAcquire(threads, 10000));
        QVERIFY(m_server.answerOldestHeld(pngOf(QSize(256, 256))));

        std::atomic<int> answered{0}; // 1: no answer, 2: answered
        UrlSession::sharedSession().dataTaskWithURL(m_server.url(QStringLiteral("/order.do")),
                                                    [&](const std::optional<QByteArray> &data) {
                                                        // Lands on the main thread after anything the tile's
                                                        // answer handed there before it.
                                                        const int outcome = data ? 2 : 1;
                                                        MainQueue::async([&, outcome] { answered = outcome; });
                                                    });
        QTRY_VERIFY(answered.load() != 0);
        QCOMPARE(answered.load(), 2);
        QCOMPARE(TileCache::shared().pendingCount(), 1);
        QVERIFY(TileCache::shared().tile(4, 1, 1, false).isNull());

        release.release(threads);
        QTRY_VERIFY(!TileCache::shared().tile(4, 1, 1, false).isNull());
    }

    void aFailedTileIsAskedAgainAfterTwentySeconds()
    {
        VirtualClockScope clock;
        const QString path = tilePath(5, 1, 1);
        m_server.setRoute(path, pngOf(QSize(600, 600)));
        TileCache::shared().tile(5, 1, 1);
        QTRY_COMPARE(TileCache::shared().pendingCount(), 0);
        QCOMPARE(m_server.requestCount(path), 1);

        m_server.setRoute(path, pngOf(QSize(256, 256)));
        clock.advance(19999);
        QVERIFY(TileCache::shared().tile(5, 1, 1).isNull());
        QCOMPARE(TileCache::shared().pendingCount(), 0);
        clock.advance(1);
        TileCache::shared().tile(5, 1, 1);
        QTRY_VERIFY(!TileCache::shared().tile(5, 1, 1, false).isNull());
        QCOMPARE(m_server.requestCount(path), 2);
    }

private:
    static QString oldTiles() { return Sandbox::libraryDirectory() + QStringLiteral("Caches/tiles"); }

    LoopbackHttpServer m_server;
    QTemporaryDir m_outside;
};

QTEST_MAIN(TestTileCache)
#include "tst_TileCache.moc"
