#include "platform/foundation/ImageCache.h"

#include "platform/foundation/CacheFolder.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UrlSession.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QHash>
#include <QImageReader>
#include <QList>
#include <QLocale>
#include <QMutex>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <limits>
#include <optional>

namespace {

constexpr qint64 kForever = std::numeric_limits<qint64>::max();
// The file's own head: a mark and the time until which it may be used.
const QByteArray kFileMark = QByteArrayLiteral("VIC1 ");
constexpr qint64 kFileHeadBytes = 64;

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
    if (const auto data = Sandbox::readFile(path, UrlSession::MaxImageReplyBytes + kFileHeadBytes)) {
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
        CacheFolder::remove(path);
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

QImage ImageCache::decodeWhole(const QByteArray &bytes, QSize largest)
{
    Reading reading(bytes);
    const QSize size = reading.reader.size();
    if (!size.isValid() || size.isEmpty() || size.width() > largest.width() || size.height() > largest.height())
        return QImage();
    return reading.reader.read();
}

namespace {

// Whether a JPEG's frame is sequential, the kind libjpeg decodes at a fraction of its
// size; a progressive frame keeps every coefficient of the whole picture until its last
// scan, whatever size is asked for. Read from the markers before the frame header.
bool decodesReduced(const QByteArray &jpeg)
{
    qsizetype i = 2; // after the start-of-image marker
    while (i + 4 <= jpeg.size()) {
        if (uchar(jpeg[i]) != 0xFF)
            return false;
        const uchar marker = uchar(jpeg[i + 1]);
        if (marker == 0xFF) { // fill
            ++i;
            continue;
        }
        if (marker == 0xC0 || marker == 0xC1)
            return true;
        // Every other frame kind (progressive, lossless, arithmetic); a scan or the end
        // before any frame is no picture.
        if ((marker >= 0xC2 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) || marker == 0xDA
            || marker == 0xD9)
            return false;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) { // no length of their own
            i += 2;
            continue;
        }
        const int length = (uchar(jpeg[i + 2]) << 8) | uchar(jpeg[i + 3]);
        if (length < 2)
            return false;
        i += 2 + length;
    }
    return false;
}

} // namespace

QImage ImageCache::decode(const QByteArray &bytes)
{
    Reading reading(bytes);
    QImageReader &reader = reading.reader;
    // Judged before a pixel is decoded: a header that tells no size is no picture, and
    // a few kilobytes may claim a picture whose decoding would take seconds and a
    // hundred megabytes.
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return QImage();
    const bool reduces = reading.format == "jpeg" && decodesReduced(bytes);
    if (qint64(size.width()) * size.height() > (reduces ? MaxReducedDecodePixels : MaxFullDecodePixels))
        return QImage();
    if (size.width() > MaxSide || size.height() > MaxSide) {
        // The reader scales what its format cannot decode small. A sliver keeps a pixel.
        reader.setScaledSize(size.scaled(MaxSide, MaxSide, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    }
    QImage image = reader.read();
    if (!image.isNull() && (image.width() > MaxSide || image.height() > MaxSide))
        image = image.scaled(MaxSide, MaxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

namespace {

// A delta-seconds value (RFC 9111): digits only; past 2^31 it counts as 2^31.
std::optional<qint64> deltaSeconds(const QByteArray &text)
{
    const QByteArray digits = text.trimmed();
    if (digits.isEmpty())
        return std::nullopt;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
    }
    constexpr qint64 kMost = 2147483648ll;
    if (digits.size() > 10)
        return kMost;
    return std::min(digits.toLongLong(), kMost);
}

struct Directive
{
    QByteArray name; // lower case
    std::optional<QByteArray> value;
};

// Cache-Control's directives in order; a quoted value may hold commas.
QList<Directive> directivesOf(const QByteArray &field)
{
    QList<Directive> directives;
    const qsizetype n = field.size();
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    qsizetype i = 0;
    while (i < n) {
        while (i < n && (blank(field[i]) || field[i] == ','))
            ++i;
        const qsizetype nameStart = i;
        while (i < n && field[i] != ',' && field[i] != '=' && !blank(field[i]))
            ++i;
        Directive d{field.mid(nameStart, i - nameStart).toLower(), std::nullopt};
        while (i < n && blank(field[i]))
            ++i;
        if (i < n && field[i] == '=') {
            ++i;
            while (i < n && blank(field[i]))
                ++i;
            QByteArray value;
            if (i < n && field[i] == '"') {
                for (++i; i < n && field[i] != '"'; ++i) {
                    if (field[i] == '\\' && i + 1 < n)
                        ++i;
                    value += field[i];
                }
                ++i;
            } else {
                const qsizetype valueStart = i;
                while (i < n && field[i] != ',')
                    ++i;
                value = field.mid(valueStart, i - valueStart).trimmed();
            }
            d.value = value;
        }
        while (i < n && field[i] != ',')
            ++i;
        if (!d.name.isEmpty())
            directives.append(d);
    }
    return directives;
}

} // namespace

qint64 ImageCache::freshnessMs(const QList<std::pair<QByteArray, QByteArray>> &headers, qint64 nowEpochMs)
{
    QByteArray cacheControl, expires;
    std::optional<QByteArray> age;
    for (const auto &[name, value] : headers) {
        if (name.compare("cache-control", Qt::CaseInsensitive) == 0)
            cacheControl += (cacheControl.isEmpty() ? "" : ",") + value;
        else if (name.compare("expires", Qt::CaseInsensitive) == 0)
            expires = value;
        else if (name.compare("age", Qt::CaseInsensitive) == 0 && !age)
            age = value;
    }
    const QList<Directive> directives = directivesOf(cacheControl);
    std::optional<Directive> maxAge;
    for (const Directive &d : directives) {
        // Without revalidation, "no-cache" is as good as "no-store" to us.
        if (d.name == "no-store" || d.name == "no-cache")
            return 0;
        if (d.name == "max-age" && !maxAge)
            maxAge = d; // the first one counts
    }
    if (maxAge) {
        // A max-age that is no number is invalid freshness: stale, whatever else is said.
        const std::optional<qint64> lifetime = deltaSeconds(maxAge->value.value_or(QByteArray()));
        if (!lifetime)
            return 0;
        // It has been in a cache in between that long already; an Age that is no
        // number is ignored, as browsers do.
        const qint64 held = age ? deltaSeconds(*age).value_or(0) : 0;
        return std::max<qint64>(0, *lifetime - held) * 1000;
    }
    if (!expires.isEmpty()) {
        // An Expires that cannot be read means "already expired". It is a moment, not a
        // lifetime: the time spent in caches is already behind it.
        const qint64 at = httpDateMs(expires);
        return at > nowEpochMs ? at - nowEpochMs : 0;
    }
    return FreshnessWithoutHeadersMs;
}

void ImageCache::clearForTesting()
{
    forgetMemoryForTesting();
    d->fetchCount = 0;
    CacheFolder::remove(d->folder());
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
