// Customers and sign-in: SMS codes, login, the profile.
#include "OrderServerState.h"
#include "ReplyFormat.h"

using namespace reply;

QJsonDocument OrderServerState::onCaptcha(const Request &r)
{
    const QString tel = r.value("clientTel");
    // A malformed number gets "0" before any customer record is looked up.
    if (!isPhone(tel))
        return textResult("0");
    Customer &c = customerFor(tel);
    // A new request replaces the earlier code and restarts its lifetime.
    c.code = randomDigits(4);
    c.codeSentMs = r.now;
    log(QStringLiteral("SMS code for %1: %2 (valid %3 s)").arg(tel, c.code).arg(m_settings.codeLifetimeMs / 1000));
    return textResult("1");
}

QJsonDocument OrderServerState::onLogin(const Request &r)
{
    const QString tel = r.value("clientTel");
    auto it = m_customers.find(tel);
    // An unknown number and a missing code both give 4, the same answer as a wrong code.
    if (it == m_customers.end() || it->code.isEmpty())
        return result(4);
    // Expiry is checked before the code itself, so an expired wrong code gives 3. The limit is
    // strict, so a code exactly codeLifetimeMs old still works.
    if (r.now - it->codeSentMs > m_settings.codeLifetimeMs)
        return result(3);
    if (r.value("captcha") != it->code)
        return result(4);
    // Clearing the code makes it single-use, and each sign-in issues a new token.
    it->code.clear();
    it->token = randomToken();
    QJsonObject o{{QStringLiteral("result"), vint(1)},
                  {QStringLiteral("clientID"), it->clientID},
                  {QStringLiteral("protocol"), it->token},
                  {QStringLiteral("ver"), QStringLiteral("3.15")}};
    if (!it->name.isNull())
        o.insert(QStringLiteral("name"), it->name);
    if (!it->sex.isNull())
        o.insert(QStringLiteral("sex"), it->sex);
    log(QStringLiteral("%1 signed in").arg(tel));
    return QJsonDocument(o);
}

QJsonDocument OrderServerState::onClientInfo(const Request &r)
{
    const Customer *c = r.customer;
    // This reply uses result 0 on success. Sex is "女" → 0, and anything else, including null, → 1.
    return QJsonDocument(QJsonObject{{QStringLiteral("result"), vint(0)},
                                     {QStringLiteral("name"), c->name.isNull() ? QStringLiteral("") : c->name},
                                     {QStringLiteral("sex"), vint(c->sex == QStringLiteral("女") ? 0 : 1)},
                                     {QStringLiteral("clientID"), c->clientID}});
}

QJsonDocument OrderServerState::onSaveName(const Request &r)
{
    const QString name = r.value("name");
    if (name.isEmpty())
        return result(0);
    r.customer->name = name;
    return result(1);
}

QJsonDocument OrderServerState::onSaveSex(const Request &r)
{
    const QString sex = r.value("sex");
    if (sex != QStringLiteral("男") && sex != QStringLiteral("女"))
        return result(0);
    r.customer->sex = sex;
    return result(1);
}

QJsonDocument OrderServerState::onSavePassword(const Request &r)
{
    // The password must be exactly six ASCII digits; anything else gives 0 and leaves the old
    // password.
    static const QRegularExpression six(QStringLiteral("^[0-9]{6}$"));
    const QString pw = r.value("password");
    if (!six.match(pw).hasMatch())
        return result(0);
    r.customer->password = pw;
    return result(1);
}
