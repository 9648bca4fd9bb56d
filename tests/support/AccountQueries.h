// What the account and service screens sent, read back from the stand-in's log with
// every value decoded and the keys in the order they went out, so that a test compares
// the whole request at once: "ver=3.150000&clientTel=13800000000&protocol=...".
#pragma once

#include "StandInFixture.h"

#include <QUrlQuery>

namespace AccountQueries {

inline QString decoded(const QByteArray &raw)
{
    return QUrlQuery(QString::fromLatin1(raw)).toString(QUrl::FullyDecoded);
}

// The index-th request of the operation, the last one when index is negative; "" when
// there is no such request.
inline QString sent(const StandInFixture &standIn, const QString &operation, int index = -1)
{
    const QList<QByteArray> all = standIn.queries(operation);
    if (all.isEmpty())
        return QString();
    return decoded(index < 0 ? all.last() : all.value(index));
}

// One value of such a request, decoded.
inline QString sentValue(const StandInFixture &standIn, const QString &operation, const QString &key, int index = -1)
{
    const QList<QByteArray> all = standIn.queries(operation);
    if (all.isEmpty())
        return QString();
    const QUrlQuery query(QString::fromLatin1(index < 0 ? all.last() : all.value(index)));
    return query.queryItemValue(key, QUrl::FullyDecoded);
}

} // namespace AccountQueries
