/*
 * Turns decoded server replies into the values the service screens use; each function only reads
 * its argument. A non-object reply goes a different way in each: nullopt for both invitation
 * readers, CheckFailed for the version answer, the final fallback title for activation, false for
 * feedback, and an empty list for the entries.
 */
#include "service/ServiceReplies.h"

#include "platform/foundation/Json.h"

#include <QJsonObject>

std::optional<ServiceReplies::InvitationGrant>
ServiceReplies::invitationGrant(const std::optional<QJsonDocument> &reply)
{
    if (!reply || !reply->isObject())
        return std::nullopt;
    const QJsonObject o = reply->object();
    InvitationGrant grant;
    // "" rather than a null string, so a refusal and an absent code both give "".
    grant.code = QStringLiteral("");
    // Any other value, a missing "result" included, means not granted, with no money.
    if (Json::integerValue(o, QStringLiteral("result")) != 1)
        return grant;
    grant.granted = true;
    const QString code = Json::identifier(o, QStringLiteral("code"));
    // A null identifier keeps the "" set above.
    if (!code.isNull())
        grant.code = code;
    grant.money = Json::intValue(o, QStringLiteral("invitemoney"));
    return grant;
}

std::optional<ServiceReplies::OwnCode> ServiceReplies::ownInvitationCode(const std::optional<QJsonDocument> &reply)
{
    // A non-object reply is read as an empty object, which has no "code" key and so yields
    // nullopt.
    const QJsonObject o = reply && reply->isObject() ? reply->object() : QJsonObject();
    if (!o.contains(QStringLiteral("code")))
        return std::nullopt;
    return OwnCode{Json::identifier(o, QStringLiteral("code")), Json::intValue(o, QStringLiteral("invitemoney"))};
}

QString ServiceReplies::activationResultTitle(const std::optional<QJsonDocument> &reply)
{
    // A failed request gets the same title as "result" "0".
    if (!reply)
        return QStringLiteral("温馨提醒：激活失败.");
    const QString result = reply->isObject() ? Json::text(reply->object(), QStringLiteral("result")) : QString();
    if (result == QLatin1String("0"))
        return QStringLiteral("温馨提醒：激活失败.");
    if (result == QLatin1String("1"))
        return QStringLiteral("温馨提醒：激活成功");
    if (result == QLatin1String("11"))
        return QStringLiteral("温馨提醒：激活邀请码功能未开启");
    if (result == QLatin1String("12"))
        return QStringLiteral("温馨提醒：当前用户已经激活过。");
    if (result == QLatin1String("13"))
        return QStringLiteral("温馨提醒：该邀请码拥有者已经多次被邀请，请另选邀请人。");
    if (result == QLatin1String("14"))
        return QStringLiteral("温馨提醒：不能输入自己的邀请码。");
    if (result == QLatin1String("15"))
        return QStringLiteral("温馨提醒：激活了错误的邀请码。");
    // Any other value, a missing or non-text "result" included, ends here.
    return QStringLiteral("温馨提醒：激活失败。");
}

ServiceReplies::VersionAnswer ServiceReplies::versionAnswer(const std::optional<QJsonDocument> &reply)
{
    // A default answer, whose outcome is CheckFailed.
    if (!reply || !reply->isObject())
        return VersionAnswer();
    const VersionFile file = VersionFile::fromReply(reply);
    return VersionAnswer{file.isNewerThanInstalled() ? VersionAnswer::Outcome::Newer : VersionAnswer::Outcome::Newest,
                         file};
}

bool ServiceReplies::feedbackAccepted(const std::optional<QJsonDocument> &reply)
{
    return reply && reply->isObject() && Json::integerValue(reply->object(), QStringLiteral("result")) == 1;
}

QJsonArray ServiceReplies::feedbackEntries(const std::optional<QJsonDocument> &reply)
{
    // The array is returned as sent; entries are not checked here.
    return reply && reply->isArray() ? reply->array() : QJsonArray();
}
