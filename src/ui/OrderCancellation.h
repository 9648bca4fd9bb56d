// The one judgement of a cancelOrders.do reply that every screen which cancels orders
// shares, so that the countdown and the current-order list never disagree about
// whether an order is gone.
#pragma once

#include <QJsonDocument>
#include <QString>

#include <optional>

class OrderCancellation
{
public:
    enum class Outcome { Cancelled, Failed };

    // Cancelled only for a reply whose "result" is 2 and whose "orderIDsStatus" holds
    // neither "0" (still dispatching) nor "1" (taken) anywhere; no reply, another shape
    // or a missing status list is a failure.
    static Outcome read(const std::optional<QJsonDocument> &reply);
    // What the customer is told about that judgement.
    static QString message(Outcome outcome);
};
