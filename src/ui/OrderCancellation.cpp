#include "ui/OrderCancellation.h"

#include "platform/foundation/Json.h"

#include <QJsonValue>

#include <cmath>

QString orderIDsStatusText(const QJsonObject &reply)
{
    const QJsonValue v = reply.value(QStringLiteral("orderIDsStatus"));
    if (v.isString())
        return v.toString();
    if (v.isDouble()) {
        const double d = v.toDouble();
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.0e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 17);
    }
    return QString();
}

bool orderCancellationSucceeded(const std::optional<QJsonDocument> &reply)
{
    if (!reply || !reply->isObject())
        return false;
    const QJsonObject o = reply->object();
    if (!Json::equalsIntOrText(o, QStringLiteral("result"), 2))
        return false;
    const QString statuses = orderIDsStatusText(o);
    if (statuses.isNull())
        return false;
    return !statuses.contains(QLatin1Char('0')) && !statuses.contains(QLatin1Char('1'));
}

QString orderCancellationMessage(bool succeeded)
{
    return succeeded ? QStringLiteral("温馨提醒：当前订单已成功取消。") : QStringLiteral("温馨提醒：当前订单取消失败。");
}
