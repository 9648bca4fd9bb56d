/*
 * Turns request URLs into GET tasks on the shared URL session and decodes their bodies as JSON for
 * the completion. The nearby-driver request goes further: it fetches each driver's photo through
 * the image cache before handing back driver records. Time-outs are read at each request from two
 * atomics, so tests can shorten them between requests. A PhotoBatch, shared by every photo
 * callback of one reply, holds the drivers, one picture slot per driver and a countdown under its
 * mutex. Whichever callback brings the count to zero builds the records and runs the completion.
 */
#include "net/HTTPClient.h"

#include "config/Settings.h"
#include "net/NetLog.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/ImageCache.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/SystemLog.h"
#include "platform/foundation/UrlSession.h"

#include <QMutex>
#include <QMutexLocker>
#include <QUrl>
#include <QVector>
#include <atomic>
#include <memory>

namespace {

// 0 or less means the built-in time-out. They are atomics because tests set them on one thread,
// while photo time-outs are read on the session's worker thread.
std::atomic<int> requestTimeoutOverride{0};
std::atomic<int> photoTimeoutOverride{0};

int requestTimeoutMs()
{
    const int ms = requestTimeoutOverride.load();
    return ms > 0 ? ms : UrlSession::DefaultTimeoutMs;
}

int photoTimeoutMs()
{
    const int ms = photoTimeoutOverride.load();
    return ms > 0 ? ms : HTTPClient::PhotoTimeoutMs;
}

// The payment-password request carries the password in its query: never logged.
bool isPaymentPasswordRequest(const QUrl &url)
{
    // Only the dictionary download checks this. The match is on the end of the path, so the query
    // is never looked at.
    return url.path().endsWith(QLatin1String("/savePasswordInfo.do"));
}

void fetchJson(const QUrl &url, HTTPClient::JsonCompletion completion)
{
    UrlSession::sharedSession().dataTaskWithURL(
        url,
        [completion = std::move(completion)](const std::optional<QByteArray> &data) {
            // No data means no reply. A body that does not decode also reaches the completion as
            // nothing, through Json::decode.
            if (!data) {
                completion(std::nullopt);
                return;
            }
            completion(Json::decode(*data));
        },
        requestTimeoutMs());
}

// The photos of one nearby-driver reply, counted down as they arrive.
struct PhotoBatch
{
    QList<QJsonObject> drivers;
    QVector<QImage> pictures;
    int remaining = 0;
    QMutex lock;
    HTTPClient::DriversCompletion completion;

    // Called only once every slot is filled. Driver i is paired with picture i, so the records
    // keep the reply's order.
    QList<DriverInfo> records() const
    {
        QList<DriverInfo> list;
        list.reserve(drivers.size());
        for (qsizetype i = 0; i < drivers.size(); ++i) {
            const QJsonObject &o = drivers.at(i);
            list << DriverInfo(
                pictures.at(i), Json::text(o, QStringLiteral("driverName")),
                Json::text(o, QStringLiteral("driverStatus")), Json::floatValue(o, QStringLiteral("driverLevel")),
                Json::text(o, QStringLiteral("drivingExper")), Json::integerValue(o, QStringLiteral("daijiaCount")),
                Json::text(o, QStringLiteral("distance")), Json::text(o, QStringLiteral("driverTel")),
                Json::floatValue(o, QStringLiteral("driverLat")), Json::floatValue(o, QStringLiteral("driverLon")),
                Json::identifier(o, QStringLiteral("driverBh")));
        }
        return list;
    }
};

} // namespace

void HTTPClient::setTimeoutsForTesting(int requestMs, int photoMs)
{
    requestTimeoutOverride = requestMs;
    photoTimeoutOverride = photoMs;
}

QUrl HTTPClient::photoURLForPath(const QString &photoPath)
{
    // A null path becomes the text "(null)", which then counts as relative.
    const QString path = photoPath.isNull() ? QStringLiteral("(null)") : photoPath;
    const bool absolute = path.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
                          || path.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
    const QString address = absolute ? path : ImageBaseURL + path;
    // Tolerant parsing escapes blanks and non-ASCII characters as UTF-8 and leaves the
    // URL's own delimiters alone.
    return QUrl(address, QUrl::TolerantMode);
}

void HTTPClient::downloadDataWithDictionary_withHtml(JsonCompletion completion, const QString &url)
{
    const QUrl requestUrl(url);
    if (!isPaymentPasswordRequest(requestUrl))
        SystemLog::log(lcNet(), QStringLiteral("ahtml:") + url);
    fetchJson(requestUrl, std::move(completion));
}

void HTTPClient::downloadDataWithArray_withHtml(JsonCompletion completion, const QString &url)
{
    fetchJson(QUrl(url), std::move(completion));
}

void HTTPClient::downloadDriverInfoAndPic_withHtml(DriversCompletion completion, const QString &url)
{
    UrlSession::sharedSession().dataTaskWithURL(
        QUrl(url),
        [completion = std::move(completion)](const std::optional<QByteArray> &data) {
            if (!data) {
                completion(std::nullopt);
                return;
            }
            const std::optional<QJsonDocument> reply = Json::decode(*data);
            SystemLog::log(lcNet(), QStringLiteral("array = ") + Json::describe(reply));

            auto batch = std::make_shared<PhotoBatch>();
            // Copied, because a capture in this non-mutable lambda is const and cannot be moved
            // from.
            batch->completion = completion;
            // An element that is not an object carries no driver: skipped.
            batch->drivers = Json::objects(reply);
            if (batch->drivers.isEmpty()) {
                // An empty list, not nothing, because the request itself brought data.
                completion(QList<DriverInfo>());
                return;
            }
            // One slot per driver, so each callback writes only its own index and no two callbacks
            // touch the same slot.
            batch->pictures.resize(batch->drivers.size());
            batch->remaining = int(batch->drivers.size());

            // The photos go through the app's picture cache: each address is fetched once,
            // all of a reply's at once (each with its own time-out: the list waits for the
            // slowest photo, not for the sum of them). A reply of more drivers than a map
            // can show gets the default picture past the first PhotosPerReply.
            for (qsizetype i = 0; i < batch->drivers.size(); ++i) {
                // Each copy of this callback holds the batch, which keeps the batch alive after
                // this task returns until the last photo lands. A null image gets the bundle's
                // default picture.
                const auto landed = [batch, i](const QImage &photo) {
                    const QImage picture =
                        photo.isNull() ? Bundle::imageNamed(QStringLiteral("driver_default.png")) : photo;
                    bool last = false;
                    {
                        QMutexLocker locker(&batch->lock);
                        batch->pictures[i] = picture;
                        // The slot write and the decrement share the lock, so exactly one callback
                        // sees zero. The completion then runs outside the lock, on that last
                        // callback's thread.
                        last = --batch->remaining == 0;
                    }
                    if (last)
                        batch->completion(batch->records());
                };
                // With 40 drivers, indexes 0 to 31 start fetches, and the eight at 32 to 39 land
                // at once with the default picture. The last of the 32 fetched photos then brings
                // the count to zero.
                if (i >= PhotosPerReply) {
                    landed(QImage());
                    continue;
                }
                const QUrl photoUrl =
                    photoURLForPath(Json::text(batch->drivers.at(i), QStringLiteral("driverPhotoUrl")));
                ImageCache::shared().imageForURL(photoUrl, photoTimeoutMs(), landed);
            }
        },
        requestTimeoutMs());
}
