#include "platform/map/TileCache.h"

#include "BuildConfig.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/SystemLog.h"
#include "platform/foundation/UrlSession.h"
#include "platform/map/MapLog.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QMutex>
#include <QPointer>
#include <QRunnable>
#include <QThread>
#include <QThreadPool>
#include <algorithm>

namespace {
constexpr int kTileTimeoutMs = 15000;
constexpr qint64 kRetryAfterMs = 20000; // a failed tile is asked for again after this

// Reading and writing tiles is disk work, not computing: two threads keep a screenful
// coming, where the global pool would start one per core (each with its own stack and
// allocation arena) for the first screen's few tiles.
QThreadPool &diskPool()
{
    static QMutex mutex;
    static QPointer<QThreadPool> pool;
    QMutexLocker lock(&mutex);
    if (!pool) {
        // The application owns it: its end waits for the last tile being read or kept.
        QCoreApplication *app = QCoreApplication::instance();
        pool = new QThreadPool(app && app->thread() == QThread::currentThread() ? app : nullptr);
        pool->setMaxThreadCount(2);
    }
    return *pool;
}

QString diskPath(int z, int x, int y)
{
    return TileCache::diskDirectory() + QStringLiteral("%1/%2/%3.png").arg(z).arg(x).arg(y);
}

// One pass over the cache directory at a time; trims the oldest files until the
// directory fits the budget again.
void trimDisk()
{
    static QMutex mutex;
    if (!mutex.tryLock())
        return;
    struct File { QString path; qint64 size; QDateTime modified; };
    QList<File> files;
    qint64 total = 0;
    QDirIterator it(TileCache::diskDirectory(), {QStringLiteral("*.png")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        files.append({info.filePath(), info.size(), info.lastModified()});
        total += info.size();
    }
    if (total > TileCache::DiskBudget) {
        std::sort(files.begin(), files.end(), [](const File &a, const File &b) { return a.modified < b.modified; });
        // Down to three quarters, so that trimming is rare.
        for (const File &f : files) {
            if (total <= TileCache::DiskBudget * 3 / 4)
                break;
            if (QFile::remove(f.path))
                total -= f.size;
        }
    }
    mutex.unlock();
}

bool acceptable(const QImage &image)
{
    return !image.isNull() && image.width() == image.height() && image.width() >= 64 && image.width() <= 1024;
}
} // namespace

TileCache &TileCache::shared()
{
    static TileCache *cache = new TileCache;
    return *cache;
}

TileCache::TileCache() : m_template(defaultUrlTemplate()) {}

QString TileCache::defaultUrlTemplate()
{
    return QStringLiteral(VEROLT_TILE_URL);
}

QString TileCache::diskDirectory()
{
    return Sandbox::libraryDirectory() + QStringLiteral("Caches/tiles/");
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
        if (failed == m_failedAt.cend() || Clock::now().toMSecsSinceEpoch() - failed.value() >= kRetryAfterMs)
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
    QDir().mkpath(QFileInfo(path).path());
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
    diskPool().start([z, x, y, url, deliver] {
        const QString path = diskPath(z, x, y);
        if (const auto data = Sandbox::readFile(path)) {
            const QImage image = QImage::fromData(*data);
            if (acceptable(image)) {
                deliver(image, false);
                return;
            }
            Sandbox::removeFile(path);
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
                QImage image;
                if (data)
                    image = QImage::fromData(*data);
                if (!acceptable(image)) {
                    deliver(QImage(), true);
                    return;
                }
                // Writing and trimming stay off the session's worker.
                diskPool().start([path, bytes = *data] {
                    QDir().mkpath(QFileInfo(path).path());
                    // A tile that cannot be kept is fetched again next time; nothing else is lost.
                    if (!Sandbox::writeFileAtomically(path, bytes))
                        return;
                    trimDisk();
                });
                deliver(image, false);
            },
            kTileTimeoutMs);
    });
}

void TileCache::arrived(int z, int x, int y, const QImage &image, bool failed)
{
    const quint64 k = key(z, x, y);
    m_pending.remove(k);
    if (failed) {
        m_failedAt.insert(k, Clock::now().toMSecsSinceEpoch());
        return;
    }
    m_failedAt.remove(k);
    m_memory.insert(k, QPixmap::fromImage(image));
    touch(k);
    while (m_memory.size() > m_capacity && !m_lru.isEmpty())
        m_memory.remove(m_lru.takeFirst());
    emit tileArrived(z, x, y);
}
