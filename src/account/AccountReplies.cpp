/*
 * Reads the account screens' fields out of an optional decoded reply. Each function first turns a
 * missing reply or a body that is not an object into its own failure value: false, nothing, null
 * texts or an empty list. Only then does it take values through the Json helpers, so callers never
 * inspect the document themselves.
 */
#include "account/AccountReplies.h"

#include "platform/foundation/Json.h"

bool AccountReplies::resultIsOne(const std::optional<QJsonDocument> &reply)
{
    // Json::integerValue reads "result" as a number or as text, so 1 and "1" both pass; an array
    // body fails before the key is read.
    return reply && reply->isObject() && Json::integerValue(reply->object(), QStringLiteral("result")) == 1;
}

std::optional<AccountReplies::ClientInfo> AccountReplies::clientInfo(const std::optional<QJsonDocument> &reply)
{
    // A missing "result" reads 0 as well: only an object can be a success.
    if (!reply || !reply->isObject())
        return std::nullopt;
    const QJsonObject o = reply->object();
    if (Json::integerValue(o, QStringLiteral("result")) != 0)
        return std::nullopt;
    return ClientInfo{Json::text(o, QStringLiteral("name")), sexText(o.value(QStringLiteral("sex"))),
                      Json::identifier(o, QStringLiteral("clientID"))};
}

AccountReplies::MemberCard AccountReplies::memberCard(const std::optional<QJsonDocument> &reply)
{
    // With no object, both fields are read from an empty object and come back as the null text of
    // a missing key, never as a failure.
    const QJsonObject o = reply && reply->isObject() ? reply->object() : QJsonObject();
    return MemberCard{Json::text(o, QStringLiteral("fakaTime")), Json::text(o, QStringLiteral("cash"))};
}

QList<QJsonObject> AccountReplies::accountDetails(const std::optional<QJsonDocument> &reply)
{
    return Json::objects(reply);
}

QString AccountReplies::sexText(const QJsonValue &value)
{
    const QString female = QStringLiteral("女");
    const QString male = QStringLiteral("男");
    if (value.isString()) {
        const QString text = value.toString().trimmed();
        if (text == QLatin1String("0"))
            return female;
        if (text == QLatin1String("1"))
            return male;
        // Any other text is returned untrimmed, so " 2 " stays " 2 ".
        return value.toString();
    }
    // Numbers and a missing value go through Json::integerValue: 0 and missing read "女", while 1,
    // 2 or -1 read "男".
    return Json::integerValue(value) == 0 ? female : male;
}
