// What a request of the ordering screens carried, key by key and decoded, in the order
// sent, so that a test can compare the whole of it with what the server must get:
//
//     QCOMPARE(OrderingQuery::items(server->urls("submitOrder.do").last()),
//              OrderingQuery::Items({{"ver", ...}, {"lat", "30.250000"}, ...}));
#pragma once

#include "config/Settings.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

namespace OrderingQuery {

using Items = QList<QPair<QString, QString>>;

inline Items items(const QUrlQuery &query)
{
    return query.queryItems(QUrl::FullyDecoded);
}
inline Items items(const QUrl &url)
{
    return items(QUrlQuery(url));
}
inline Items items(const QByteArray &rawQuery)
{
    return items(QUrlQuery(QString::fromLatin1(rawQuery)));
}

// The client version as every request sends it.
inline QString ver()
{
    return QString::asprintf("%f", double(ClientVersion));
}

// A coordinate as the URL builders print it: narrowed to a float, six decimals.
inline QString degrees(double value)
{
    return QString::asprintf("%f", double(float(value)));
}

} // namespace OrderingQuery
