/*
 * Sends keyword searches over HTTP and hands one page of places to the delegate on the main
 * thread. The base address comes from the build setting unless a test has set an override.
 * poiSearchInCity checks the page, builds the URL and starts the request. Its reply is parsed and
 * sliced off the main thread, then posted to the main queue, where it is delivered only if the
 * asking delegate is still the current one.
 */
#include "platform/map/PoiSearch.h"

#include "BuildConfig.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/UrlSession.h"
#include "platform/map/PlaceProtocol.h"

#include <QPointer>

namespace {
constexpr int kTimeoutMs = 15000;

QString &baseOverride()
{
    static QString s;
    return s;
}
} // namespace

PoiSearch::PoiSearch(QObject *parent) : QObject(parent) {}

PoiSearch::~PoiSearch() = default;

QString PoiSearch::baseUrl()
{
    return baseOverride().isEmpty() ? QStringLiteral(VEROLT_PLACE_SEARCH_URL) : baseOverride();
}

void PoiSearch::setBaseUrlForTesting(const QString &url)
{
    baseOverride() = url;
}

bool PoiSearch::canAskPage(int pageIndex, int pageCapacity)
{
    // With capacity 20, 50/20 is 2, so page 3 (60 places) is refused. A capacity of 0 fails the
    // first test before the division is reached.
    return pageCapacity >= 1 && pageCapacity <= MaxResults && qMax(1, pageIndex) <= MaxResults / pageCapacity;
}

bool PoiSearch::poiSearchInCity(const QString &city, const QString &keyword, int pageIndex, int pageCapacity)
{
    const int page = qMax(1, pageIndex);
    if (keyword.trimmed().isEmpty() || !canAskPage(page, pageCapacity))
        return false;
    // The limit covers every page up to the one asked for: page 3 of capacity 10 asks for 30, and
    // the slice below keeps places 21 to 30.
    const QUrl url = PlaceProtocol::url(QStringLiteral("/search"),
                                        {{QStringLiteral("q"), keyword},
                                         {QStringLiteral("city"), city},
                                         {QStringLiteral("format"), QStringLiteral("json")},
                                         {QStringLiteral("addressdetails"), QStringLiteral("1")},
                                         {QStringLiteral("limit"), QString::number(page * pageCapacity)}});
    if (!url.isValid())
        return false;
    QPointer<PoiSearch> self(this);
    // The delegate is captured when the request is made, so a setDelegate call before the reply
    // makes the reply fail the check below.
    const WeakDelegate<PoiSearchDelegate> requester = m_delegate;
    UrlSession::sharedSession().dataTaskWithURL(
        url,
        [self, requester, page, pageCapacity](const std::optional<QByteArray> &data) {
            int code = NoError;
            QList<PoiInfo> pagePlaces;
            if (!data) {
                code = NetworkError;
            } else if (const auto all = PlaceProtocol::places(*data)) {
                // The protocol answers from the first place on: keep the page asked for.
                pagePlaces = all->mid(qsizetype(page - 1) * pageCapacity, pageCapacity);
                // A reply shorter than the start of the page, for example 15 places for page 2 of
                // 10, leaves the slice empty.
                if (pagePlaces.isEmpty())
                    code = NotFound;
            } else {
                code = BadReply;
            }
            MainQueue::async([self, requester, pagePlaces, code] {
                // Only the one who asked hears it, and only while it still listens (a
                // screen takes itself away while hidden).
                PoiSearchDelegate *d = requester.get();
                if (self && d && d == self->m_delegate.get())
                    d->onGetPoiResult(self, pagePlaces, code);
            });
        },
        kTimeoutMs);
    // True means the request was sent. An answer still reaches the delegate only under the check
    // above.
    return true;
}
