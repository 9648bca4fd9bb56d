#include "platform/map/TileCache.h"

#include "BuildConfig.h"
#include "platform/foundation/CacheFolder.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/ImageCache.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/SystemLog.h"
#include "platform/foundation/UrlSession.h"
#include "platform/map/MapLog.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QPointer>
#include <QThreadPool>
#include <algorithm>
#include <cmath>

namespace {
constexpr int kTileTimeoutMs = 15000;
constexpr qint64 kRetryAfterMs = 20000; // a failed tile is asked for again after this

QString diskPath(int z, int x, int y)
{
    return TileCache::diskDirectory() + QStringLiteral("%1/%2/%3.png").arg(z).arg(x).arg(y);
}

bool acceptable(const QImage &image)
{
    return !image.isNull() && image.width() == image.height() && image.width() >= 64
           && image.width() <= TileCache::MaxTileSide;
}

// Judged by the size its header claims before a pixel is decoded: a few kilobytes can
// claim a picture that takes seconds and a hundred megabytes to decode.
QImage decodeTile(const QByteArray &bytes)
{
    const QImage image = ImageCache::decodeWhole(bytes, QSize(TileCache::MaxTileSide, TileCache::MaxTileSide));
    return acceptable(image) ? image : QImage();
}

// The folder of a tile's file, made inside the cache folder.
void makeFolderFor(int z, int x)
{
    CacheFolder::subfolder(QStringLiteral("tiles/%1/%2").arg(z).arg(x));
}

void keepOnDisk(int z, int x, const QString &path, const QByteArray &bytes)
{
    makeFolderFor(z, x);
    // A tile that cannot be kept is fetched again next time; nothing else is lost.
    if (Sandbox::writeFileAtomically(path, bytes))
        CacheFolder::trim(TileCache::diskDirectory(), TileCache::DiskBudget);
}
} // namespace

TileCache &TileCache::shared()
{
    static TileCache *cache = new TileCache;
    return *cache;
}

TileCache::TileCache() : m_template(defaultUrlTemplate())
{
    // Tiles were once kept among the customer's data; they belong to the cache folder
    // now. The old copy is dropped once, off the main thread: it is fetched again. A
    // link there is dropped as a link: what it leads to was never ours.
    const QString library = Sandbox::libraryDirectory();
    const QFileInfo old(library + QStringLiteral("Caches/tiles"));
    if (old.isSymLink() || old.exists())
        CacheFolder::diskPool().start([library] { CacheFolder::removeBelow(library, QStringLiteral("Caches/tiles")); });
}

QString TileCache::defaultUrlTemplate()
{
    return QStringLiteral(VEROLT_TILE_URL);
}

QString TileCache::diskDirectory()
{
    return CacheFolder::subfolder(QStringLiteral("tiles"));
}

quint64 TileCache::key(int z, int x, int y)
{
    return (quint64(z) << 58) | (quint64(x) << 29) | quint64(y);
}

void TileCache::setUrlTemplate(const QString &tmpl)
{
    m_template = tmpl;
    m_failedAt.clear();
}

void TileCache::fitMemoryToView(QSizeF viewSize)
{
    // A tile shows between 181 and 362 points wide (the zoom between two levels); a
    // screenful is what the smallest tiles need to cover the view, plus a rim.
    const auto across = [](double points) { return int(std::ceil(points / 181.0)) + 1; };
    const int screen = across(viewSize.width()) * across(viewSize.height());
    const int wanted = std::clamp(screen * ScreensInMemory, 16, 256);
    if (wanted > m_capacity || m_capacity == DefaultMemoryCapacity)
        setMemoryCapacity(wanted);
}

void TileCache::setMemoryCapacity(int tiles)
{
    m_capacity = std::max(1, tiles);
    while (m_memory.size() > m_capacity && !m_lru.isEmpty())
        m_memory.remove(m_lru.takeFirst());
}

void TileCache::clearMemory()
{
    m_memory.clear();
    m_lru.clear();
}

void TileCache::touch(quint64 k)
{
    // The list is short (the memory capacity) and most hits are near its end.
    const qsizetype i = m_lru.lastIndexOf(k);
    if (i == m_lru.size() - 1)
        return;
    if (i >= 0)
        m_lru.removeAt(i);
    m_lru.append(k);
}

QPixmap TileCache::tile(int z, int x, int y, bool requestIfMissing)
{
    if (z < 0 || z > 22 || x < 0 || y < 0 || x >= (1 << z) || y >= (1 << z))
        return QPixmap();
    const quint64 k = key(z, x, y);
    const auto it = m_memory.constFind(k);
    if (it != m_memory.cend()) {
        touch(k);
        return it.value();
    }
    if (requestIfMissing && !m_pending.contains(k)) {
        const auto failed = m_failedAt.constFind(k);
        if (failed == m_failedAt.cend() || Clock::monotonicMs() - failed.value() >= kRetryAfterMs)
            load(z, x, y);
    }
    return QPixmap();
}

void TileCache::insert(int z, int x, int y, const QImage &image)
{
    if (!acceptable(image))
        return;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    const QString path = diskPath(z, x, y);
    makeFolderFor(z, x);
    if (!Sandbox::writeFileAtomically(path, png))
        SystemLog::log(lcMap(), QStringLiteral("TileCache: could not keep tile %1/%2/%3 on disk").arg(z).arg(x).arg(y));
    arrived(z, x, y, image, false);
}

void TileCache::load(int z, int x, int y)
{
    const quint64 k = key(z, x, y);
    m_pending.insert(k);
    QString urlText = m_template;
    urlText.replace(QLatin1String("{z}"), QString::number(z))
        .replace(QLatin1String("{x}"), QString::number(x))
        .replace(QLatin1String("{y}"), QString::number(y));
    const QUrl url(urlText);
    QPointer<TileCache> self(this);
    auto deliver = [self, z, x, y](const QImage &image, bool failed) {
        MainQueue::async([self, z, x, y, image, failed] {
            if (self)
                self->arrived(z, x, y, image, failed);
        });
    };
    // Disk first, off the main thread; the network only when the disk has nothing.
    CacheFolder::diskPool().start([z, x, y, url, deliver] {
        const QString path = diskPath(z, x, y);
        if (const auto data = Sandbox::readFile(path, UrlSession::MaxImageReplyBytes)) {
            const QImage image = decodeTile(*data);
            if (!image.isNull()) {
                deliver(image, false);
                return;
            }
            CacheFolder::remove(path);
        }
        // The app is ending: start nothing new on the session.
        if (!QCoreApplication::instance() || QCoreApplication::closingDown())
            return;
        if (!url.isValid() || url.scheme().isEmpty()) {
            deliver(QImage(), true);
            return;
        }
        UrlSession::sharedSession().dataTaskWithURL(
            url,
            [z, x, y, path, deliver](const std::optional<QByteArray> &data) {
                if (!data) {
                    deliver(QImage(), true);
                    return;
                }
                // The session's one worker only hands the bytes on: judging, decoding and
                // keeping a tile happen on the disk pool, so that no request of the
                // customer's waits behind a picture, however a tile server makes them.
                CacheFolder::diskPool().start([z, x, y, path, deliver, bytes = *data] {
                    const QImage image = decodeTile(bytes);
                    if (image.isNull()) {
                        SystemLog::log(lcMap(), QStringLiteral("TileCache: tile %1/%2/%3 refused: no picture of "
                                                               "at most %4 x %4 pixels")
                                                    .arg(z)
                                                    .arg(x)
                                                    .arg(y)
                                                    .arg(MaxTileSide));
                        deliver(QImage(), true);
                        return;
                    }
                    deliver(image, false);
                    keepOnDisk(z, x, path, bytes);
                });
            },
            kTileTimeoutMs, UrlSession::MaxImageReplyBytes);
    });
}

void TileCache::arrived(int z, int x, int y, const QImage &image, bool failed)
{
    const quint64 k = key(z, x, y);
    m_pending.remove(k);
    if (failed) {
        m_failedAt.insert(k, Clock::monotonicMs());
        return;
    }
    m_failedAt.remove(k);
    m_memory.insert(k, QPixmap::fromImage(image));
    touch(k);
    while (m_memory.size() > m_capacity && !m_lru.isEmpty())
        m_memory.remove(m_lru.takeFirst());
    emit tileArrived(z, x, y);
}
