// Account and feedback: the payment code, balance and movements, invitations, and
// the customer's suggestions with their answers.
#include "OrderServerState.h"
#include "ReplyFormat.h"

#include <QJsonArray>

using namespace reply;

QJsonDocument OrderServerState::onPaymentCode(const Request &r)
{
    Customer *c = r.customer;
    // Each call makes a new code from "VRLT", the phone number and 8 random digits. The new code
    // replaces the customer's previous one.
    c->payCode = QStringLiteral("VRLT%1%2").arg(c->tel, randomDigits(8));
    return QJsonDocument(
        QJsonObject{{QStringLiteral("result"), vint(1)}, {QStringLiteral("dimensionalCode"), c->payCode}});
}

QJsonDocument OrderServerState::onAccountInfo(const Request &r)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("result"), vint(1)},
                                     {QStringLiteral("fakaTime"), r.customer->created.toString(kDateFormat)},
                                     {QStringLiteral("cash"), money(r.customer->cash())}});
}

QJsonDocument OrderServerState::onAccountMovements(const Request &r)
{
    const Customer *c = r.customer;
    // A missing or non-numeric page reads as 0 and is raised to 1.
    const int page = qMax(1, r.value("page").toInt());
    QJsonArray list;
    const int n = int(c->movements.size());
    // The index i counts from the newest entry. Page 1 covers i = 0 up to kPageSize - 1, and with
    // n = 5 movements i = 0 reads entry 4, so lists come out newest first.
    for (int i = (page - 1) * kPageSize; i < n && i < page * kPageSize; ++i) {
        const Movement &m = c->movements.at(n - 1 - i);
        list.append(QJsonObject{{QStringLiteral("type"), m.type},
                                {QStringLiteral("amount"), money(m.cents)},
                                {QStringLiteral("time"), m.time.toString(kTimeFormat)},
                                {QStringLiteral("cash"), money(m.cashAfter)}});
    }
    return QJsonDocument(list);
}

QJsonDocument OrderServerState::onInvitationCode(const Request &r)
{
    // While invitations are closed the reply is just result 0, with no code.
    if (!m_settings.invitationsOpen)
        return result(0);
    return QJsonDocument(QJsonObject{{QStringLiteral("result"), vint(1)},
                                     {QStringLiteral("code"), r.customer->inviteCode},
                                     {QStringLiteral("invitemoney"), vint(10)}});
}

QJsonDocument OrderServerState::onCheckInvitationCode(const Request &r)
{
    Customer *c = r.customer;
    // The code is trimmed and upper-cased, so " vrl9 " compares as "VRL9".
    const QString code = r.value("invitationCode").trimmed().toUpper();
    if (!m_settings.invitationsOpen)
        return textResult("11");
    // The checks run in a fixed order: closed 11, already activated 12, own code 14, unknown 15,
    // owner full 13. A request failing several checks gets the first code in that list.
    if (!c->activatedBy.isEmpty())
        return textResult("12");
    if (code == c->inviteCode)
        return textResult("14");
    Customer *owner = nullptr;
    // If two customers share a code, the last one found becomes the owner.
    for (Customer &o : m_customers)
        if (o.inviteCode == code)
            owner = &o;
    if (!owner)
        return textResult("15");
    if (owner->invitees >= m_settings.inviteesPerCode)
        return textResult("13");
    // On success the owner's count goes up, the invitee is tied to the owner's phone number, and
    // both are credited 1000.
    owner->invitees += 1;
    c->activatedBy = owner->tel;
    addMovement(*c, QStringLiteral("邀请奖励"), 1000, r.now);
    addMovement(*owner, QStringLiteral("邀请奖励"), 1000, r.now);
    return textResult("1");
}

QJsonDocument OrderServerState::onFeedback(const Request &r)
{
    const QString content = r.value("adviceContent");
    // Only an empty text is refused; one made only of blanks is stored.
    if (content.isEmpty())
        return result(0);
    // Feedback without a customer has no list to show in and no one to answer.
    (r.customer ? r.customer->feedback : m_anonymousFeedback).append({content, QString(), r.now});
    return result(1);
}

QJsonDocument OrderServerState::onFeedbackList(const Request &r)
{
    QJsonArray list;
    const Customer *c = r.customer;
    // Walking the list in reverse gives newest first.
    for (auto it = c->feedback.crbegin(); it != c->feedback.crend(); ++it)
        list.append(QJsonObject{
            {QStringLiteral("content"), it->content},
            {QStringLiteral("createdate"), wallAt(it->createdMs).toString(kTimeFormat)},
            {QStringLiteral("response"), it->response.isNull() ? QStringLiteral("") : it->response},
            {QStringLiteral("status"), it->response.isEmpty() ? QStringLiteral("已提交") : QStringLiteral("已处理")}});
    return QJsonDocument(list);
}
