/*
 * Reverse geocodes one coordinate. It builds a /reverse query, fetches it through the shared URL
 * session with a 15-second timeout, and parses the reply into at most one placemark. Every outcome
 * goes through finish, which posts the completion to the main queue and drops it if the given
 * context object has been destroyed.
 */
#include "platform/map/Geocoder.h"

#include "platform/foundation/MainQueue.h"
#include "platform/foundation/UrlSession.h"
#include "platform/map/PlaceProtocol.h"

#include <QPointer>
#include <cmath>

namespace {
constexpr int kTimeoutMs = 15000;
}

void Geocoder::reverseGeocodeLocation(CLLocationCoordinate2D location, QObject *context, Completion completion)
{
    // Without a completion there is nobody to tell, so no request is made.
    if (!completion)
        return;
    QPointer<QObject> guard(context);
    // A null context means no guard, and the completion always runs.
    const bool guarded = context != nullptr;
    auto finish = [guard, guarded, completion](const QList<Placemark> &placemarks, bool error) {
        MainQueue::async([guard, guarded, completion, placemarks, error] {
            if (guarded && !guard)
                return;
            completion(placemarks, error);
        });
    };
    // Non-finite coordinates fail at once, though still asynchronously through finish.
    if (!std::isfinite(location.latitude) || !std::isfinite(location.longitude)) {
        finish({}, true);
        return;
    }
    // Fixed notation with seven decimals, so the query never carries exponent form.
    const QUrl url = PlaceProtocol::url(QStringLiteral("/reverse"),
                                        {{QStringLiteral("format"), QStringLiteral("json")},
                                         {QStringLiteral("lat"), QString::number(location.latitude, 'f', 7)},
                                         {QStringLiteral("lon"), QString::number(location.longitude, 'f', 7)},
                                         {QStringLiteral("addressdetails"), QStringLiteral("1")}});
    UrlSession::sharedSession().dataTaskWithURL(
        url,
        [finish](const std::optional<QByteArray> &data) {
            // Missing data and an unparsable reply both report an error with an empty list.
            const auto placemark = data ? PlaceProtocol::placemark(*data) : std::nullopt;
            if (placemark)
                finish({*placemark}, false);
            else
                finish({}, true);
        },
        kTimeoutMs);
}
