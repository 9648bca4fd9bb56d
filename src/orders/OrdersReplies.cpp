/*
 * Reads the order server's replies into counts, split lists, details and evaluation outcomes.
 * Every function takes the optional decoded document and never fails; a missing or unexpected
 * reply comes back as nullopt, an empty list or a fallback outcome.
 */
#include "orders/OrdersReplies.h"

#include "platform/foundation/Json.h"

namespace {

QJsonObject objectOf(const std::optional<QJsonDocument> &reply)
{
    // Anything but an object, or no reply at all, becomes an empty object, so callers read its
    // keys without checking.
    return reply && reply->isObject() ? reply->object() : QJsonObject();
}

} // namespace

std::optional<qint64> OrdersReplies::orderCount(const std::optional<QJsonDocument> &reply)
{
    const QJsonObject answer = objectOf(reply);
    // Only a "result" of exactly 1 counts: {"result":1,"count":3} gives 3, while
    // {"result":0,"count":3} gives nullopt.
    if (Json::integerValue(answer, QStringLiteral("result")) != 1)
        return std::nullopt;
    return Json::integerValue(answer, QStringLiteral("count"));
}

OrdersReplies::CurrentOrders OrdersReplies::currentOrders(const std::optional<QJsonDocument> &reply)
{
    CurrentOrders orders;
    for (const QJsonObject &order : Json::objects(reply))
        (isAccepted(order) ? orders.accepted : orders.dispatching).append(order);
    return orders;
}

bool OrdersReplies::isAccepted(const QJsonObject &order)
{
    const QString status = Json::text(order, QStringLiteral("driverStatus"));
    return status == QLatin1String("2") || status == QLatin1String("3") || status == QLatin1String("4");
}

QList<QJsonObject> OrdersReplies::pastPage(const std::optional<QJsonDocument> &reply)
{
    return Json::objects(reply);
}

std::optional<QJsonObject> OrdersReplies::detail(const std::optional<QJsonDocument> &reply)
{
    if (!reply || !reply->isObject())
        return std::nullopt;
    return reply->object();
}

OrdersReplies::Evaluation OrdersReplies::evaluation(const std::optional<QJsonDocument> &reply)
{
    if (!reply)
        return Evaluation::NoReply;
    // A reply that is not an object also lands on AlreadyEvaluated, because only a missing reply
    // yields NoReply.
    if (Json::integerValue(objectOf(reply), QStringLiteral("result")) == 1)
        return Evaluation::Taken;
    return Evaluation::AlreadyEvaluated;
}
