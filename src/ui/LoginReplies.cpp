#include "ui/LoginReplies.h"

#include "platform/foundation/Json.h"

#include <QJsonObject>

namespace {

// The dictionary fetch hands over any JSON; a reply that is not an object reads as one
// without keys.
QJsonObject objectOf(const std::optional<QJsonDocument> &reply)
{
    return reply && reply->isObject() ? reply->object() : QJsonObject();
}

} // namespace

// The code request succeeds on "result" 1, be it the text "1" or the number 1; every
// other value (also "01" or 1.5) fails.
bool LoginReplies::readCodeReply(const std::optional<QJsonDocument> &reply)
{
    const QJsonValue result = objectOf(reply).value(QStringLiteral("result"));
    if (result.isString())
        return result.toString() == QLatin1String("1");
    return result.isDouble() && result.toDouble() == 1.0;
}

LoginReply LoginReplies::readLoginReply(const std::optional<QJsonDocument> &reply)
{
    const QJsonObject object = objectOf(reply);
    LoginReply r;
    switch (Json::integerValue(object, QStringLiteral("result"))) {
    case 1: r.outcome = LoginReply::Outcome::SignedIn; break;
    case 3: r.outcome = LoginReply::Outcome::CodeExpired; return r;
    case 4: r.outcome = LoginReply::Outcome::CodeWrong; return r;
    default: return r;
    }
    r.clientID = Json::identifier(object, QStringLiteral("clientID"));
    r.name = Json::text(object, QStringLiteral("name"));
    r.protocol = Json::identifier(object, QStringLiteral("protocol"));
    r.sex = Json::text(object, QStringLiteral("sex"));
    r.ver = Json::text(object, QStringLiteral("ver"));
    // Without a token no request could be made in the customer's name: that is no
    // sign-in, whatever "result" says. Blanks are no token, nor is "(null)": the text
    // the request layer writes for an absent value, which a server may echo back.
    if (r.protocol.trimmed().isEmpty() || r.protocol == QLatin1String("(null)"))
        return LoginReply();
    return r;
}

QString LoginReplies::readPaymentCodeReply(const std::optional<QJsonDocument> &reply)
{
    const QJsonObject object = objectOf(reply);
    const QString codeKey = QStringLiteral("dimensionalCode");
    return Json::hasText(object, codeKey) ? Json::text(object, codeKey) : QString();
}
