// The picture cache: each address fetched once (memory, then disk, across a new
// process's memory), requests for an address on its way joining it, a failed address
// asked again only after the pause, the server's cache headers obeyed, pictures
// decoded no larger than the app shows them, files under the desktop's cache folder.
#include "core/TestImages.h"
#include "core/VirtualClockScope.h"
#include "platform/foundation/CacheFolder.h"
#include "platform/foundation/ImageCache.h"
#include "platform/foundation/UrlSession.h"

#include <QBuffer>
#include <QDir>
#include <QImageWriter>
#include <QMutex>
#include <QtTest>

#include <memory>

namespace {

using Headers = QList<std::pair<QByteArray, QByteArray>>;

QByteArray pngOf(const QColor &colour, QSize size = QSize(8, 8))
{
    return TestImages::png(colour, size);
}

QByteArray jpegOf(QSize size, bool progressive = false)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::green);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(50);
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return bytes;
}

// What the completions of one address saw.
struct Outcome
{
    QMutex mutex;
    QList<QImage> images;
    int count()
    {
        QMutexLocker lock(&mutex);
        return int(images.size());
    }
};

auto recorder(const std::shared_ptr<Outcome> &outcome)
{
    return [outcome](const QImage &image) {
        QMutexLocker lock(&outcome->mutex);
        outcome->images << image;
    };
}

bool mapped(const char *library)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

} // namespace

class TestImageCache : public QObject
{
    Q_OBJECT

private slots:
    // A photo or a tile in a format its bytes tell is decoded without asking every image-format
    // plugin whether it wants it (which maps them all for good). First, before any test
    // has written or decoded a picture, and from a file's bytes: writing one loads them.
    void photosLoadNoPluginTheyDoNotNeed()
    {
        if (mapped("/imageformats/"))
            QSKIP("image-format plugins are mapped already");
        QFile file(QStringLiteral(":/images/call.png"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(!ImageCache::decode(bytes).isNull());
        QVERIFY(!ImageCache::decodeWhole(bytes, QSize(512, 512)).isNull()); // as map tiles are
        QVERIFY(!mapped("/imageformats/"));
    }

    void init()
    {
        ImageCache::shared().clearForTesting();
        m_answers.clear();
        UrlSession::sharedSession().setInterceptorForTesting([this](const QUrl &url) {
            QMutexLocker lock(&m_mutex);
            const auto it = m_answers.constFind(url.path());
            if (it == m_answers.cend())
                return InterceptedReply::fail();
            return it.value();
        });
    }

    void cleanup() { UrlSession::sharedSession().setInterceptorForTesting(nullptr); }

    void filesLiveInTheDesktopsCacheFolder()
    {
        const QString xdg = qEnvironmentVariable("XDG_CACHE_HOME");
        QVERIFY(!xdg.isEmpty());
        QCOMPARE(CacheFolder::path(), QDir::cleanPath(xdg) + "/verolt/");
        QCOMPARE(ImageCache::shared().diskFolder(), QDir::cleanPath(xdg) + "/verolt/images/");
        QCOMPARE(QFileInfo(CacheFolder::path()).permissions() & 0x0077, QFileDevice::Permissions());
    }

    // Ten requests, five of them while the first is on its way: one fetch. After the
    // memory is gone (a new start), the disk answers: still one fetch.
    void anAddressIsFetchedOnce()
    {
        answer("/a.png", InterceptedReply::respond(pngOf(Qt::red), 100));
        auto outcome = std::make_shared<Outcome>();
        for (int i = 0; i < 5; ++i)
            ImageCache::shared().imageForURL(url("/a.png"), 5000, recorder(outcome));
        QTRY_COMPARE(outcome->count(), 5);
        for (int i = 0; i < 5; ++i)
            ImageCache::shared().imageForURL(url("/a.png"), 5000, recorder(outcome));
        QCOMPARE(outcome->count(), 10); // from memory, at once
        QCOMPARE(ImageCache::shared().fetchCountForTesting(), 1);
        for (const QImage &image : std::as_const(outcome->images))
            QCOMPARE(image.pixelColor(1, 1), QColor(Qt::red));

        forgetMemory();
        auto again = std::make_shared<Outcome>();
        ImageCache::shared().imageForURL(url("/a.png"), 5000, recorder(again));
        QTRY_COMPARE(again->count(), 1);
        QCOMPARE(again->images.first().pixelColor(1, 1), QColor(Qt::red));
        QCOMPARE(ImageCache::shared().fetchCountForTesting(), 1);
    }

    void aFailedAddressWaitsOutThePause()
    {
        VirtualClockScope clock;
        answer("/b.png", InterceptedReply::respond("<html>not a picture</html>"));
        auto outcome = std::make_shared<Outcome>();
        ImageCache::shared().imageForURL(url("/b.png"), 5000, recorder(outcome));
        QTRY_COMPARE(outcome->count(), 1);
        QVERIFY(outcome->images.first().isNull());

        answer("/b.png", InterceptedReply::respond(pngOf(Qt::blue)));
        clock.advance(ImageCache::RetryPauseMs - 1);
        ImageCache::shared().imageForURL(url("/b.png"), 5000, recorder(outcome));
        QCOMPARE(outcome->count(), 2); // at once, nothing asked
        QVERIFY(outcome->images.last().isNull());
        QCOMPARE(ImageCache::shared().fetchCountForTesting(), 1);

        clock.advance(1);
        ImageCache::shared().imageForURL(url("/b.png"), 5000, recorder(outcome));
        QTRY_COMPARE(outcome->count(), 3);
        QCOMPARE(outcome->images.last().pixelColor(1, 1), QColor(Qt::blue));
        QCOMPARE(ImageCache::shared().fetchCountForTesting(), 2);
    }

    // Addresses that never answer, all day long: only the failures still in their
    // pause are remembered.
    void failuresAreRememberedOnlyForThePause()
    {
        VirtualClockScope clock;
        auto outcome = std::make_shared<Outcome>();
        for (int i = 0; i < 5; ++i)
            ImageCache::shared().imageForURL(url(QStringLiteral("/gone-%1.png").arg(i)), 5000, recorder(outcome));
        QTRY_COMPARE(outcome->count(), 5);
        QCOMPARE(ImageCache::shared().failuresHeldForTesting(), 5);

        clock.advance(ImageCache::RetryPauseMs);
        ImageCache::shared().imageForURL(url("/gone-later.png"), 5000, recorder(outcome));
        QTRY_COMPARE(outcome->count(), 6);
        QCOMPARE(ImageCache::shared().failuresHeldForTesting(), 1);
    }

    void serverHeadersDecideHowLongAPictureIsUsed_data()
    {
        QTest::addColumn<Headers>("headers");
        QTest::addColumn<qint64>("freshMs"); // 0: not kept at all
        const qint64 week = ImageCache::FreshnessWithoutHeadersMs;
        QTest::newRow("none") << Headers{} << week;
        QTest::newRow("max-age") << Headers{{"Cache-Control", "public, max-age=60"}} << qint64(60000);
        QTest::newRow("max-age wins over Expires")
            << Headers{{"Expires", "Thu, 01 Jan 2026 13:00:00 GMT"}, {"cache-control", "max-age=5"}} << qint64(5000);
        QTest::newRow("Expires") << Headers{{"Expires", "Thu, 01 Jan 2026 12:10:00 GMT"}} << qint64(600000);
        QTest::newRow("Expires past") << Headers{{"Expires", "Thu, 01 Jan 2026 11:00:00 GMT"}} << qint64(0);
        QTest::newRow("Expires unreadable") << Headers{{"Expires", "0"}} << qint64(0);
        QTest::newRow("no-store") << Headers{{"Cache-Control", "no-store"}} << qint64(0);
        QTest::newRow("no-cache") << Headers{{"Cache-Control", "private, no-cache"}} << qint64(0);
        QTest::newRow("max-age=0") << Headers{{"Cache-Control", "max-age=0"}} << qint64(0);
        QTest::newRow("max-age quoted") << Headers{{"Cache-Control", "max-age=\"60\""}} << qint64(60000);
        QTest::newRow("the first max-age") << Headers{{"Cache-Control", "max-age=60, max-age=5"}} << qint64(60000);
        QTest::newRow("a quoted comma") << Headers{{"Cache-Control", "private=\"x, no-store\", max-age=60"}}
                                        << qint64(60000);
        // An invalid max-age is stale, whatever else the server says.
        QTest::newRow("max-age=-1") << Headers{{"Cache-Control", "max-age=-1"}} << qint64(0);
        QTest::newRow("max-age=abc") << Headers{{"Cache-Control", "max-age=abc"}} << qint64(0);
        QTest::newRow("max-age=") << Headers{{"Cache-Control", "public, max-age="}} << qint64(0);
        QTest::newRow("max-age alone") << Headers{{"Cache-Control", "max-age"}} << qint64(0);
        QTest::newRow("max-age=60s") << Headers{{"Cache-Control", "max-age=60s"}} << qint64(0);
        QTest::newRow("invalid max-age beside Expires")
            << Headers{{"Expires", "Thu, 01 Jan 2026 13:00:00 GMT"}, {"Cache-Control", "max-age=abc"}} << qint64(0);
        // The time a cache in between held it counts against max-age, not against Expires.
        QTest::newRow("Age") << Headers{{"Cache-Control", "max-age=60"}, {"Age", "20"}} << qint64(40000);
        QTest::newRow("Age of max-age") << Headers{{"Cache-Control", "max-age=60"}, {"age", "60"}} << qint64(0);
        QTest::newRow("Age past max-age") << Headers{{"Cache-Control", "max-age=60"}, {"Age", "9000"}} << qint64(0);
        QTest::newRow("Age unreadable") << Headers{{"Cache-Control", "max-age=60"}, {"Age", "soon"}} << qint64(60000);
        QTest::newRow("Age beside Expires")
            << Headers{{"Expires", "Thu, 01 Jan 2026 12:10:00 GMT"}, {"Age", "300"}} << qint64(600000);
        QTest::newRow("huge max-age") << Headers{{"Cache-Control", "max-age=99999999999999999999"}}
                                      << qint64(2147483648ll * 1000);
    }

    void serverHeadersDecideHowLongAPictureIsUsed()
    {
        QFETCH(Headers, headers);
        QFETCH(qint64, freshMs);
        VirtualClockScope clock; // 2026-01-01 12:00 UTC
        InterceptedReply reply = InterceptedReply::respond(pngOf(Qt::red));
        reply.headers = headers;
        answer("/h.png", reply);
        QCOMPARE(ImageCache::freshnessMs(headers, Clock::epochMs()), freshMs);

        auto outcome = std::make_shared<Outcome>();
        ImageCache::shared().imageForURL(url("/h.png"), 5000, recorder(outcome));
        QTRY_COMPARE(outcome->count(), 1);
        QVERIFY(!outcome->images.first().isNull());
        // Not kept: asked again. Kept: from memory, and from disk after a new start, until it expires.
        ImageCache::shared().imageForURL(url("/h.png"), 5000, recorder(outcome));
        QTRY_COMPARE(outcome->count(), 2);
        QCOMPARE(ImageCache::shared().fetchCountForTesting(), freshMs ? 1 : 2);
        if (!freshMs)
            return;
        forgetMemory();
        ImageCache::shared().imageForURL(url("/h.png"), 5000, recorder(outcome));
        QTRY_COMPARE(outcome->count(), 3);
        QCOMPARE(ImageCache::shared().fetchCountForTesting(), 1);
        clock.setNow(Clock::now().addMSecs(freshMs));
        ImageCache::shared().imageForURL(url("/h.png"), 5000, recorder(outcome));
        QTRY_COMPARE(outcome->count(), 4);
        QCOMPARE(ImageCache::shared().fetchCountForTesting(), 2);
    }

    // A picture is never decoded larger than the app shows one.
    void picturesAreDecodedAtTheSizeShown_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("decoded");
        QTest::newRow("small png") << pngOf(Qt::red, QSize(60, 40)) << QSize(60, 40);
        QTest::newRow("large png") << pngOf(Qt::red, QSize(1200, 600)) << QSize(320, 160);
        QTest::newRow("huge jpeg") << jpegOf(QSize(5700, 5700)) << QSize(320, 320);
        QTest::newRow("a sliver") << pngOf(Qt::red, QSize(4000, 2)) << QSize(320, 1);
        // Judged from the header: pictures whose decoding would take seconds and memory
        // that no photo needs are refused, whatever their few kilobytes.
        QTest::newRow("huge png") << pngOf(Qt::red, QSize(5000, 5000)) << QSize();
        QTest::newRow("huge progressive jpeg") << jpegOf(QSize(4200, 4200), true) << QSize();
        QTest::newRow("no picture") << QByteArray("GIF89a") << QSize();
        QTest::newRow("a header alone") << pngOf(Qt::red, QSize(8, 8)).left(33) << QSize();
    }

    void picturesAreDecodedAtTheSizeShown()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, decoded);
        const QImage image = ImageCache::decode(bytes);
        if (decoded.isValid())
            QCOMPARE(image.size(), decoded);
        else
            QVERIFY(image.isNull());
    }

    // At most six fetches at a time; a waiting one that nobody wants any more is dropped.
    void fetchesWaitTheirTurnAndUnwantedOnesAreDropped()
    {
        for (int i = 0; i < 10; ++i)
            answer(QStringLiteral("/p%1.png").arg(i), InterceptedReply::respond(pngOf(Qt::red), 300));
        auto outcome = std::make_shared<Outcome>();
        auto wanted = std::make_shared<std::atomic_bool>(true);
        for (int i = 0; i < 10; ++i)
            ImageCache::shared().imageForURL(url(QStringLiteral("/p%1.png").arg(i)), 5000, recorder(outcome),
                                             [wanted] { return wanted->load(); });
        QTRY_COMPARE(ImageCache::shared().fetchCountForTesting(), ImageCache::ConcurrentFetches);
        *wanted = false;
        QTRY_COMPARE(outcome->count(), 10);
        QTest::qWait(100);
        QCOMPARE(ImageCache::shared().fetchCountForTesting(), ImageCache::ConcurrentFetches);
    }

private:
    static QUrl url(const QString &path) { return QUrl(QStringLiteral("http://photos.test") + path); }
    void answer(const QString &path, const InterceptedReply &reply)
    {
        QMutexLocker lock(&m_mutex);
        m_answers.insert(path, reply);
    }
    // What a new start of the app would have: the files, not the memory.
    static void forgetMemory() { ImageCache::shared().forgetMemoryForTesting(); }

    QMutex m_mutex;
    QHash<QString, InterceptedReply> m_answers;
};

QTEST_MAIN(TestImageCache)
#include "tst_ImageCache.moc"
