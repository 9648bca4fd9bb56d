/*
 * Lists every accepted request form and checks an incoming query against them. Each key carries a
 * format letter after a colon; keyNames() strips it for comparing with the query's keys, and
 * match() then tests each value against its letter. An operation may have several forms told apart
 * only by the keys sent, so match() tries them in table order and takes the first whose key list
 * is identical in names and order.
 */
#include "OperationCatalogue.h"

#include <QRegularExpression>

QStringList OperationForm::keyNames() const
{
    QStringList out;
    // section() up to the first colon: "lat:F" gives "lat"; a key with no colon is kept whole.
    for (const QString &k : keys)
        out.append(k.section(QLatin1Char(':'), 0, 0));
    return out;
}

const QList<OperationForm> &OperationCatalogue::forms()
{
    static const QString C = QStringLiteral("clientMobileService");
    static const QString P = QStringLiteral("aliPayService");
    // Between forms of one operation the order matters, since match() tries them top to bottom and
    // stops at the first with equal keys; a later form with the same key list as an earlier one
    // could never be chosen.
    static const QList<OperationForm> all = {
        {C, "captcha.do", "", {"clientTel:T", "agentID:A"}},
        {C, "login.do", "", {"clientTel:T", "captcha:T", "agentID:A"}},
        {C, "accountQRCode.do", "", {"ver:F", "clientTel:T", "protocol:T", "agentID:A"}},
        {C, "clientInfo.do", "", {"ver:F", "clientTel:T", "agentID:A", "protocol:T"}},
        {C, "saveNameInfo.do", "", {"ver:F", "clientTel:T", "name:T", "protocol:T", "agentID:A"}},
        {C, "saveSexInfo.do", "", {"ver:F", "clientTel:T", "sex:T", "protocol:T", "agentID:A"}},
        {C, "savePasswordInfo.do", "", {"ver:F", "clientTel:T", "password:T", "protocol:T", "agentID:A"}},
        {C,
         "submitOrder.do",
         "oneKey",
         {"ver:F", "clientTel:T", "clientID:T", "startAddress:T", "lat:F", "lon:F", "accuracy:I", "driverBh:T",
          "protocol:T", "agentID:A"}},
        {C,
         "submitOrder.do",
         "orderForm",
         {"ver:F", "clientID:T", "clientTel:T", "startAddress:T", "endAddress:T", "yuYueTime:T", "driverCount:I",
          "contactName:T", "contactTel:T", "lat:F", "lon:F", "accuracy:T", "protocol:T", "agentID:A"}},
        {C, "getOrdersStatus.do", "", {"ver:F", "orderIDs:T", "protocol:T"}},
        {C, "cancelOrders.do", "", {"ver:F", "orderIDs:T", "clientTel:T", "agentID:A", "protocol:T"}},
        {C, "hiddenOrder.do", "", {"ver:F", "orderID:T", "protocol:T", "agentID:A", "clientTel:T"}},
        {C, "reservedOrderList.do", "", {"ver:F", "clientTel:T", "protocol:T", "agentID:A"}},
        {C, "reservedOrderCount.do", "", {"ver:F", "clientTel:T", "protocol:T", "agentID:A"}},
        {C, "driverPosition.do", "", {"ver:F", "clientTel:T", "protocol:T", "agentID:A", "driverBh:T"}},
        {C, "orderList.do", "pageText", {"ver:F", "clientTel:T", "protocol:T", "agentID:A", "page:I"}},
        {C, "orderList.do", "pageInt", {"ver:F", "clientTel:T", "page:I", "protocol:T", "agentID:A"}},
        {C, "accountInfoDetail.do", "", {"ver:F", "clientTel:T", "protocol:T", "agentID:A", "page:I"}},
        {C,
         "submitEvaluate.do",
         "",
         {"ver:F", "orderID:T", "content:T", "score:I", "clientTel:T", "protocol:T", "agentID:A"}},
        {C, "orderInfo.do", "", {"ver:F", "orderID:T", "clientTel:T", "protocol:T"}},
        {C,
         "driverLocation.do",
         "nearby",
         {"ver:F", "clientTel:T", "lat:F", "lon:F", "qty:I", "stat:I", "protocol:T", "agentID:A"}},
        {C, "driverLocation.do", "oneDriver", {"ver:F", "driverBh:T", "protocol:T", "agentID:A"}},
        {C, "driverEvaluateList.do", "", {"ver:F", "driverBh:T", "page:I", "protocol:T", "agentID:A"}},
        {C, "getInvitationCode.do", "", {"ver:F", "clientTel:T", "protocol:T", "agentID:A"}},
        {C, "checkInvitationCode.do", "", {"ver:F", "clientTel:T", "invitationCode:T", "protocol:T", "agentID:A"}},
        {C,
         "AdviceBack.do",
         "",
         {"ver:F", "clientName:T", "clientTel:T", "adviceContent:T", "protocol:T", "agentID:A"}},
        {C, "AdviceBackList.do", "", {"ver:F", "clientTel:T", "protocol:T", "agentID:A"}},
        {C, "getIdentifying.do", "", {"ver:F", "clientTel:T", "protocol:T", "agentID:A"}},
        {C, "accountInfo.do", "", {"ver:F", "clientTel:T", "protocol:T", "agentID:A"}},
        {C, "systemClientConfig.do", "", {"ver:F", "mobile:T", "type:I", "agentID:A"}},
        {P, "aliPaycheck.do", "", {"ver:F", "clientTel:T", "accountNum:T", "amount:I", "type:I", "protocol:T"}},
        {P,
         "aliPayNotice.do",
         "",
         {"ver:F", "notify_id:T", "sign:T", "out_trade_no:T", "trade_status:I", "total_fee:I", "protocol:T"}},
    };
    return all;
}

bool OperationCatalogue::knowsOperation(const QString &service, const QString &operation)
{
    // True for any form of the operation, whatever keys a query carries.
    for (const OperationForm &f : forms())
        if (f.service == service && f.operation == operation)
            return true;
    return false;
}

static bool valueFits(QChar format, const QString &v)
{
    static const QRegularExpression floatRe(QStringLiteral("^-?[0-9]+\\.[0-9]{6}$"));
    static const QRegularExpression intRe(QStringLiteral("^-?[0-9]+$"));
    static const QRegularExpression agentRe(QStringLiteral("^[0-9A-F]{32}$"));
    switch (format.unicode()) {
    case 'F': return floatRe.match(v).hasMatch();
    case 'I': return intRe.match(v).hasMatch();
    case 'A': return agentRe.match(v).hasMatch();
    // T, and any other letter, accepts every value, the empty one included.
    default: return true;
    }
}

OperationCatalogue::Match OperationCatalogue::match(const QString &service, const QString &operation,
                                                    const WireQuery &query)
{
    Match m;
    // Compared as whole lists, so a missing, extra, repeated or reordered key rejects the form.
    const QStringList sent = query.keys();
    QString closest;
    for (const OperationForm &f : forms()) {
        if (f.service != service || f.operation != operation)
            continue;
        const QStringList expected = f.keyNames();
        if (sent != expected) {
            // Only the first mismatching form is reported, e.g. "keys ver,clientTel, expected
            // ver,clientTel,protocol,agentID".
            if (closest.isEmpty())
                closest = QStringLiteral("keys %1, expected %2")
                              .arg(sent.join(QLatin1Char(',')), expected.join(QLatin1Char(',')));
            continue;
        }
        for (int i = 0; i < f.keys.size(); ++i) {
            // The format is the last character of the key entry; indexing the query's pairs by the
            // same i is sound because the key lists were just found equal.
            const QChar format = f.keys.at(i).back();
            if (!valueFits(format, query.pairs().at(i).second)) {
                m.error = QStringLiteral("value of %1 is not of format %2").arg(expected.at(i)).arg(format);
                // A format failure ends the search at once, without trying later forms of the
                // operation.
                return m;
            }
        }
        // The pointer refers into the static table, so it stays valid until the program ends.
        m.form = &f;
        return m;
    }
    // With no form of that service and operation at all, the error names the operation; otherwise
    // it shows the key mismatch.
    m.error = closest.isEmpty() ? QStringLiteral("unknown operation %1/%2").arg(service, operation) : closest;
    return m;
}
