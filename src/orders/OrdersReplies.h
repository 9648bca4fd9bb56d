// What the orders tab reads out of the order server's replies, as pure functions of
// the decoded JSON (none when the request failed or the body was not JSON). The
// screens keep the lists and dialogs; they only switch on what these answer.
#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>

#include <optional>

class OrdersReplies
{
public:
    // reservedOrderCount.do: the count on "result" 1; nothing otherwise.
    static std::optional<qint64> orderCount(const std::optional<QJsonDocument> &reply);

    // reservedOrderList.do, split by "driverStatus": accepted ("2", "3", "4") and still
    // dispatching (any other); entries that are no object are dropped.
    struct CurrentOrders
    {
        QList<QJsonObject> accepted;
        QList<QJsonObject> dispatching;
    };
    static CurrentOrders currentOrders(const std::optional<QJsonDocument> &reply);
    static bool isAccepted(const QJsonObject &order);

    // orderList.do: the orders of one page; an empty page is the end of the list.
    static QList<QJsonObject> pastPage(const std::optional<QJsonDocument> &reply);

    // orderInfo.do: anything but an object is no detail at all.
    static std::optional<QJsonObject> detail(const std::optional<QJsonDocument> &reply);

    // evaluateOrder.do: taken on "result" 1; any other answer means the order was
    // evaluated before; no reply at all is a failure the customer may try again.
    enum class Evaluation { Taken, AlreadyEvaluated, NoReply };
    static Evaluation evaluation(const std::optional<QJsonDocument> &reply);
};
