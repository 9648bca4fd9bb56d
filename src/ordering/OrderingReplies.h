// What the ordering screens read out of the order server's replies, as pure functions
// of the decoded JSON (none when the request failed or the body was not JSON). The
// screens keep the fields, timers and dialogs; they only switch on what these answer.
#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

class OrderingReplies
{
public:
    // oneKeyPointDriver.do: booked on "result" 1 with at least one order identifier.
    struct Booking
    {
        enum class Outcome { Booked, OverLimit, Failed };
        Outcome outcome = Outcome::Failed;
        QString orderIDs; // joined with ",", set when booked
    };
    static Booking booking(const std::optional<QJsonDocument> &reply);
    // The order identifiers of a booking reply as one text for the countdown: a list
    // joined with ",", a single text or number as it is; empty when there are none.
    static QString joinedOrderIDs(const QJsonObject &reply);

    // The dispatch countdown's status poll, read from "orderIDsStatus": "1" or "2" for
    // one order, "0"... while every order waits, otherwise a list counted per driver.
    struct DispatchStatus
    {
        enum class Kind { Unknown, Dispatched, NotDispatched, Waiting, Decided, Undecided };
        Kind kind = Kind::Unknown;
        // Counted for a list (Decided: every entry is "1" or "2"; Undecided: not yet).
        int dispatched = 0;
        int refused = 0;
    };
    static DispatchStatus dispatchStatus(const std::optional<QJsonDocument> &reply);

    // submitOrder.do on the order form.
    enum class Submission { Sent, OverLimit, Failed };
    static Submission submission(const std::optional<QJsonDocument> &reply);

    // The driver centre's evaluations: the objects of the list, and the reply as the
    // log may show it, with other customers' numbers masked as the page shows them.
    static QList<QJsonObject> evaluations(const std::optional<QJsonDocument> &reply);
    static std::optional<QJsonDocument> evaluationsForLog(const std::optional<QJsonDocument> &reply);
    static QString maskedClientPhone(const QString &tel);
};
