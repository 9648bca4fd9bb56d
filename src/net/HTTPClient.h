// The GET-and-JSON transport under DriverAPI. Every completion runs exactly once, on
// the URL session's worker thread; callers hop to the main thread themselves.
#pragma once

#include "model/DriverInfo.h"

#include <QJsonDocument>
#include <QList>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

class HTTPClient
{
public:
    // nullopt: no reply (no data, or a body that is not a JSON object or array).
    using JsonCompletion = std::function<void(const std::optional<QJsonDocument> &)>;
    // nullopt only when the list request itself brought no data.
    using DriversCompletion = std::function<void(const std::optional<QList<DriverInfo>> &)>;

    static constexpr int PhotoTimeoutMs = 10000;
    // Drivers of one nearby reply whose photos are fetched; the map asks for six.
    static constexpr int PhotosPerReply = 32;

    // The names say what the caller expects; neither checks the shape of the reply.
    void downloadDataWithDictionary_withHtml(JsonCompletion completion, const QString &url);
    void downloadDataWithArray_withHtml(JsonCompletion completion, const QString &url);
    // Reads a nearby-driver reply into records, with every photo at hand (from the
    // picture cache, or fetched in parallel) before the completion runs; the records
    // keep the reply's order. The completion may run on a worker of the cache.
    void downloadDriverInfoAndPic_withHtml(DriversCompletion completion, const QString &url);

    // Where a driver's photo is fetched from: the address itself when it is absolute,
    // else under ImageBaseURL; escaped as a whole URL.
    static QUrl photoURLForPath(const QString &photoPath);

    // Tests: shorter time-outs (0 puts back the built-in ones).
    static void setTimeoutsForTesting(int requestMs, int photoMs);
};
