/*
 * Turns order record fields into display texts, keeping number values as their decimal text, picks
 * the object entries of a list reply and writes replies for logs.
 */
#include "orders/OrderRecord.h"

#include "platform/foundation/Json.h"

#include <cmath>

QString OrderRecord::text(const QJsonObject &record, const QString &key)
{
    const QJsonValue value = record.value(key);
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        const double v = value.toDouble();
        // Whole numbers below 9e15 print without a decimal point, 42.0 as "42"; others use 15
        // significant digits, 2.5 as "2.5".
        if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 9.0e15)
            return QString::number(qint64(v));
        return QString::number(v, 'g', 15);
    }
    return QString();
}

QList<QJsonObject> OrderRecord::entries(const std::optional<QJsonDocument> &reply)
{
    QList<QJsonObject> out;
    if (!reply || !reply->isArray())
        return out;
    const QJsonArray list = reply->array();
    for (const QJsonValue &v : list) {
        if (v.isObject())
            out.append(v.toObject());
    }
    return out;
}

QString OrderRecord::describe(const std::optional<QJsonDocument> &reply)
{
    return reply ? Json::compact(*reply) : QStringLiteral("(null)");
}
