#include "platform/foundation/ImageCache.h"

#include "platform/foundation/CacheFolder.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UrlSession.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QHash>
#include <QImageReader>
#include <QList>
#include <QLocale>
#include <QMutex>
#include <QRegularExpression>
#include <QThreadPool>

#include <atomic>
#include <limits>

namespace {

constexpr qint64 kForever = std::numeric_limits<qint64>::max();
// The file's own head: a mark and the time until which it may be used.
const QByteArray kFileMark = QByteArrayLiteral("VIC1 ");

struct Waiter
{
    ImageCache::Completion completion;
    ImageCache::StillWanted stillWanted;
};

struct Flight
{
    QList<Waiter> waiters;
    int timeoutMs = 0;
};

struct MemoryEntry
{
    QImage image;
    qint64 expiresEpochMs = 0;
};

QString keyOf(const QUrl &url)
{
    return url.toString(QUrl::FullyEncoded);
}

qint64 costOf(const QImage &image)
{
    return image.sizeInBytes();
}

// Parses an HTTP date (RFC 7231's preferred form, the one servers send).
qint64 httpDateMs(const QByteArray &value)
{
    const QDateTime t = QLocale::c().toDateTime(QString::fromLatin1(value).trimmed(),
                                                QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
    if (!t.isValid())
        return -1;
    QDateTime utc = t;
    utc.setTimeSpec(Qt::UTC);
    return utc.toMSecsSinceEpoch();
}

} // namespace

struct ImageCache::Private
{
    mutable QMutex mutex;
    QHash<QString, MemoryEntry> memory;
    QList<QString> lru; // least recently used first
    qint64 memoryCost = 0;
    QHash<QString, Flight> flights;
    QList<std::pair<QString, QUrl>> waiting; // for a fetch slot, in order
    int fetching = 0;
    QHash<QString, qint64> failedAt; // monotonic ms
    std::atomic<int> fetchCount{0};

    QString folder() const { return CacheFolder::subfolder(QStringLiteral("images")); }
    QString filePath(const QString &key) const
    {
        return folder() + QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex());
    }

    // Under the lock.
    void remember(const QString &key, const QImage &image, qint64 expiresEpochMs)
    {
        forget(key);
        memory.insert(key, {image, expiresEpochMs});
        lru.append(key);
        memoryCost += costOf(image);
        while (!lru.isEmpty() && (memory.size() > MemoryEntries || memoryCost > MemoryBytes))
            forget(lru.first());
    }
    void forget(const QString &key)
    {
        const auto it = memory.constFind(key);
        if (it == memory.cend())
            return;
        memoryCost -= costOf(it->image);
        memory.erase(it);
        lru.removeOne(key);
    }

    void readDisk(const QString &key, const QUrl &url);
    void startFetches();
    void fetch(const QString &key, const QUrl &url, int timeoutMs);
    void finish(const QString &key, const QImage &image, qint64 expiresEpochMs, bool failed);
};

ImageCache &ImageCache::shared()
{
    static ImageCache *cache = new ImageCache;
    return *cache;
}

ImageCache::ImageCache() : d(new Private) {}

QString ImageCache::diskFolder() const
{
    return d->folder();
}

QImage ImageCache::cachedImage(const QUrl &url)
{
    const QString key = keyOf(url);
    QMutexLocker lock(&d->mutex);
    const auto it = d->memory.constFind(key);
    if (it == d->memory.cend())
        return QImage();
    if (it->expiresEpochMs <= Clock::epochMs()) {
        d->forget(key);
        return QImage();
    }
    d->lru.removeOne(key);
    d->lru.append(key);
    return it->image;
}

void ImageCache::imageForURL(const QUrl &url, int timeoutMs, Completion completion, StillWanted stillWanted)
{
    if (!completion)
        completion = [](const QImage &) {};
    const QImage ready = cachedImage(url);
    if (!ready.isNull()) {
        completion(ready);
        return;
    }
    const QString key = keyOf(url);
    {
        QMutexLocker lock(&d->mutex);
        const auto failed = d->failedAt.constFind(key);
        if (failed != d->failedAt.cend() && Clock::monotonicMs() - failed.value() < RetryPauseMs) {
            lock.unlock();
            completion(QImage());
            return;
        }
        auto flight = d->flights.find(key);
        if (flight != d->flights.end()) {
            flight->waiters.append({std::move(completion), std::move(stillWanted)});
            return;
        }
        Flight f;
        f.timeoutMs = timeoutMs;
        f.waiters.append({std::move(completion), std::move(stillWanted)});
        d->flights.insert(key, f);
    }
    Private *p = d;
    CacheFolder::diskPool().start([p, key, url] { p->readDisk(key, url); });
}

void ImageCache::Private::readDisk(const QString &key, const QUrl &url)
{
    const QString path = filePath(key);
    if (const auto data = Sandbox::readFile(path)) {
        const qsizetype eol = data->indexOf('\n');
        if (data->startsWith(kFileMark) && eol > 0) {
            const qint64 expires = data->mid(kFileMark.size(), eol - kFileMark.size()).toLongLong();
            if (expires > Clock::epochMs()) {
                const QImage image = decode(data->mid(eol + 1));
                if (!image.isNull()) {
                    finish(key, image, expires, false);
                    return;
                }
            }
        }
        // Stale, damaged or no picture: fetched again below.
        Sandbox::removeFile(path);
    }
    {
        QMutexLocker lock(&mutex);
        waiting.append({key, url});
    }
    startFetches();
}

void ImageCache::Private::startFetches()
{
    QList<std::pair<QString, QUrl>> toStart;
    // Taken with the decision, under one lock: a request joining an address between the
    // two would be answered with nothing instead of starting a fetch of its own.
    QList<Waiter> dropped;
    {
        QMutexLocker lock(&mutex);
        while (fetching < ConcurrentFetches && !waiting.isEmpty()) {
            const auto next = waiting.takeFirst();
            const auto flight = flights.constFind(next.first);
            if (flight == flights.cend())
                continue;
            bool wanted = false;
            for (const Waiter &w : flight->waiters)
                wanted = wanted || !w.stillWanted || w.stillWanted();
            if (!wanted) {
                dropped += flights.take(next.first).waiters;
                continue;
            }
            ++fetching;
            toStart.append(next);
        }
    }
    for (const Waiter &w : std::as_const(dropped))
        w.completion(QImage());
    for (const auto &[key, url] : std::as_const(toStart)) {
        int timeoutMs = 0;
        {
            QMutexLocker lock(&mutex);
            timeoutMs = flights.value(key).timeoutMs;
        }
        fetch(key, url, timeoutMs);
    }
}

void ImageCache::Private::fetch(const QString &key, const QUrl &url, int timeoutMs)
{
    ++fetchCount;
    Private *p = this;
    UrlSession::sharedSession().transferTaskWithURL(
        url,
        [p, key](const UrlTransferResult &r) {
            // Decoding and writing stay off the session's worker.
            CacheFolder::diskPool().start([p, key, r] {
                {
                    QMutexLocker lock(&p->mutex);
                    --p->fetching;
                }
                QImage image;
                if (r.kind == UrlTransferResult::Kind::Answered && r.data && !r.data->isEmpty())
                    image = decode(*r.data);
                if (image.isNull()) {
                    p->finish(key, QImage(), 0, true);
                } else {
                    const qint64 now = Clock::epochMs();
                    const qint64 fresh = freshnessMs(r.headers, now);
                    const qint64 expires = fresh <= 0 ? 0 : (fresh >= kForever - now ? kForever : now + fresh);
                    if (fresh > 0) {
                        const QString path = p->filePath(key);
                        // A picture that cannot be kept is fetched again next time; nothing else is lost.
                        if (Sandbox::writeFileAtomically(path,
                                                         kFileMark + QByteArray::number(expires) + '\n' + *r.data))
                            CacheFolder::trim(p->folder(), DiskBudget);
                    }
                    p->finish(key, image, expires, false);
                }
                p->startFetches();
            });
        },
        timeoutMs, UrlSession::MaxImageReplyBytes);
}

void ImageCache::Private::finish(const QString &key, const QImage &image, qint64 expiresEpochMs, bool failed)
{
    QList<Waiter> waiters;
    {
        QMutexLocker lock(&mutex);
        waiters = flights.take(key).waiters;
        if (failed) {
            // A failure past its pause holds nothing back any more: dropped, so that a
            // long day of addresses that never answer leaves no growing table.
            const qint64 now = Clock::monotonicMs();
            failedAt.removeIf([now](const auto &entry) { return now - entry.value() >= RetryPauseMs; });
            failedAt.insert(key, now);
        } else {
            failedAt.remove(key);
            if (expiresEpochMs > Clock::epochMs())
                remember(key, image, expiresEpochMs);
        }
    }
    for (const Waiter &w : std::as_const(waiters))
        w.completion(image);
}

QByteArray ImageCache::formatOf(const QByteArray &bytes)
{
    if (bytes.startsWith("\x89PNG\r\n\x1a\n"))
        return "png";
    if (bytes.startsWith("\xff\xd8\xff"))
        return "jpeg";
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"))
        return "gif";
    return QByteArray();
}

// A reader of the bytes that knows their format where the bytes tell it.
struct ImageCache::Reading
{
    explicit Reading(const QByteArray &bytes) : format(formatOf(bytes))
    {
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        reader.setDevice(&buffer);
        reader.setFormat(format);
        reader.setAutoDetectImageFormat(format.isEmpty());
    }
    QByteArray format;
    QBuffer buffer;
    QImageReader reader;
};

QImage ImageCache::decodeWhole(const QByteArray &bytes)
{
    Reading reading(bytes);
    return reading.reader.read();
}

QImage ImageCache::decode(const QByteArray &bytes)
{
    Reading reading(bytes);
    QImageReader &reader = reading.reader;
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > MaxSide || size.height() > MaxSide)) {
        if (!reader.supportsOption(QImageIOHandler::ScaledSize)
            && qint64(size.width()) * size.height() > MaxFullDecodePixels)
            return QImage();
        // The reader scales what its format cannot decode small.
        reader.setScaledSize(size.scaled(MaxSide, MaxSide, Qt::KeepAspectRatio));
    }
    QImage image = reader.read();
    if (!image.isNull() && (image.width() > MaxSide || image.height() > MaxSide))
        image = image.scaled(MaxSide, MaxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

qint64 ImageCache::freshnessMs(const QList<std::pair<QByteArray, QByteArray>> &headers, qint64 nowEpochMs)
{
    QByteArray cacheControl, expires;
    for (const auto &[name, value] : headers) {
        if (name.compare("cache-control", Qt::CaseInsensitive) == 0)
            cacheControl += (cacheControl.isEmpty() ? "" : ",") + value;
        else if (name.compare("expires", Qt::CaseInsensitive) == 0)
            expires = value;
    }
    // Without revalidation, "no-cache" is as good as "no-store" to us.
    static const QRegularExpression noStore(QStringLiteral("(^|[,\\s])no-(store|cache)\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression maxAge(QStringLiteral("(^|[,\\s])max-age\\s*=\\s*\"?(\\d+)"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QString control = QString::fromLatin1(cacheControl);
    if (noStore.match(control).hasMatch())
        return 0;
    const QRegularExpressionMatch age = maxAge.match(control);
    if (age.hasMatch()) {
        const qint64 seconds = age.captured(2).left(12).toLongLong();
        return seconds * 1000;
    }
    if (!expires.isEmpty()) {
        // An Expires that cannot be read means "already expired".
        const qint64 at = httpDateMs(expires);
        return at > nowEpochMs ? at - nowEpochMs : 0;
    }
    return FreshnessWithoutHeadersMs;
}

void ImageCache::clearForTesting()
{
    forgetMemoryForTesting();
    d->fetchCount = 0;
    QDir(d->folder()).removeRecursively();
}

void ImageCache::forgetMemoryForTesting()
{
    QMutexLocker lock(&d->mutex);
    d->memory.clear();
    d->lru.clear();
    d->memoryCost = 0;
    d->failedAt.clear();
}

int ImageCache::fetchCountForTesting() const
{
    return d->fetchCount.load();
}

int ImageCache::failuresHeldForTesting() const
{
    QMutexLocker lock(&d->mutex);
    return int(d->failedAt.size());
}
