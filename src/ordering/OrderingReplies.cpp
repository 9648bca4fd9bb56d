/*
 * Reads the order server's replies for the ordering screens. objectOf turns a missing or
 * non-object reply into an empty object, so every reader below answers with its default case
 * instead of failing. Booking and submission results come from "result"; dispatch progress comes
 * from "orderIDsStatus" as a single code or a comma list; evaluation lists are logged with other
 * customers' numbers masked. maskedClientPhone supplies that masking for the log.
 */
#include "ordering/OrderingReplies.h"

#include "platform/foundation/Json.h"

#include <QJsonArray>
#include <QStringList>

namespace {

QJsonObject objectOf(const std::optional<QJsonDocument> &reply)
{
    return reply && reply->isObject() ? reply->object() : QJsonObject();
}

bool isWaiting(const QString &s)
{
    // Waiting is recognised only for one to three orders; "0,0,0,0" falls through to the list
    // count and comes out Undecided.
    return s == QLatin1String("0") || s == QLatin1String("0,0") || s == QLatin1String("0,0,0");
}

} // namespace

OrderingReplies::Booking OrderingReplies::booking(const std::optional<QJsonDocument> &reply)
{
    const QJsonObject o = objectOf(reply);
    const qint64 result = Json::integerValue(o, QStringLiteral("result"));
    // "result" 1 with no usable identifier is Failed, not Booked, because the countdown needs
    // something to poll.
    if (result == 1) {
        const QString ids = joinedOrderIDs(o);
        if (!ids.isEmpty())
            return Booking{Booking::Outcome::Booked, ids};
    }
    return Booking{result == 2 ? Booking::Outcome::OverLimit : Booking::Outcome::Failed, QString()};
}

QString OrderingReplies::joinedOrderIDs(const QJsonObject &reply)
{
    const QJsonValue v = reply.value(QStringLiteral("orderID"));
    // A non-list value is read as one identifier, so a single order needs no join.
    if (!v.isArray())
        return Json::identifier(v);
    QStringList ids;
    for (const QJsonValue &entry : v.toArray()) {
        const QString id = Json::identifier(entry);
        // Empty entries are dropped, so ["12", "", "34"] gives "12,34", not "12,,34".
        if (!id.isEmpty())
            ids.append(id);
    }
    return ids.join(QLatin1Char(','));
}

OrderingReplies::DispatchStatus OrderingReplies::dispatchStatus(const std::optional<QJsonDocument> &reply)
{
    using Kind = DispatchStatus::Kind;
    const QString s = Json::identifier(objectOf(reply), QStringLiteral("orderIDsStatus"));
    // A missing field gives a null text and the Unknown kind. An empty but present text instead
    // reaches the count below and comes out Undecided.
    if (s.isNull())
        return {};
    if (s == QLatin1String("1"))
        return {Kind::Dispatched};
    if (s == QLatin1String("2"))
        return {Kind::NotDispatched};
    if (isWaiting(s))
        return {Kind::Waiting};
    DispatchStatus status;
    const QStringList items = s.split(QLatin1Char(','));
    for (const QString &item : items) {
        if (item == QLatin1String("1"))
            ++status.dispatched;
        else if (item == QLatin1String("2"))
            ++status.refused;
    }
    // For example, "1,2" counts one each, and 2 == 2 items gives Decided; "1,2,0" counts the same,
    // but 2 != 3 items gives Undecided.
    status.kind = status.dispatched + status.refused == items.size() ? Kind::Decided : Kind::Undecided;
    return status;
}

OrderingReplies::Submission OrderingReplies::submission(const std::optional<QJsonDocument> &reply)
{
    switch (Json::intValue(objectOf(reply), QStringLiteral("result"))) {
    case 1: return Submission::Sent;
    case 2: return Submission::OverLimit;
    default: return Submission::Failed;
    }
}

QList<QJsonObject> OrderingReplies::evaluations(const std::optional<QJsonDocument> &reply)
{
    return Json::objects(reply);
}

std::optional<QJsonDocument> OrderingReplies::evaluationsForLog(const std::optional<QJsonDocument> &reply)
{
    // A failed or non-list reply is logged as it came.
    if (!reply || !reply->isArray())
        return reply;
    const QString key = QStringLiteral("clientTel");
    QJsonArray masked;
    for (const QJsonValue &v : reply->array()) {
        QJsonObject e = v.toObject();
        if (e.contains(key))
            e.insert(key, maskedClientPhone(Json::text(e, key)));
        // Entries that are not objects go into the log unchanged.
        masked.append(v.isObject() ? QJsonValue(e) : v);
    }
    return QJsonDocument(masked);
}

QString OrderingReplies::maskedClientPhone(const QString &tel)
{
    // A missing number still shows the mask.
    if (tel.isNull())
        return QStringLiteral("*****");
    if (tel.size() >= 9)
        return QStringLiteral("%1*****%2").arg(tel.left(3), tel.mid(9));
    // A number shorter than 9 keeps its first three characters and the mask, so "12345" shows as
    // "123*****".
    return tel.left(3) + QStringLiteral("*****");
}
