/*
 * Judges a cancelOrders.do reply as Cancelled or Failed, and gives the sentence the customer sees
 * for that outcome.
 */
#include "ui/OrderCancellation.h"

#include "platform/foundation/Json.h"

OrderCancellation::Outcome OrderCancellation::read(const std::optional<QJsonDocument> &reply)
{
    if (!reply || !reply->isObject())
        return Outcome::Failed;
    const QJsonObject o = reply->object();
    if (!Json::equalsIntOrText(o, QStringLiteral("result"), 2))
        return Outcome::Failed;
    // Servers send the list "2,2" and a lone 2 alike; null or any other shape is no list.
    const QString statuses = Json::identifier(o, QStringLiteral("orderIDsStatus"));
    if (statuses.isNull())
        return Outcome::Failed;
    // The status text is searched character by character: "2,2" holds neither '0' nor '1' and is
    // Cancelled, while "2,1" holds '1' and is Failed.
    const bool pending = statuses.contains(QLatin1Char('0')) || statuses.contains(QLatin1Char('1'));
    return pending ? Outcome::Failed : Outcome::Cancelled;
}

QString OrderCancellation::message(Outcome outcome)
{
    return outcome == Outcome::Cancelled ? QStringLiteral("温馨提醒：当前订单已成功取消。")
                                         : QStringLiteral("温馨提醒：当前订单取消失败。");
}
