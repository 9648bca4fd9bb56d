/*
 * Builds the request URLs of the order server, its payment service, the update feed, the
 * operator's web pages and the reverse geocoder. Each order-server URL is ServerBaseURL, a service
 * path, an operation name and a query. The query's pairs keep the order given in the call and are
 * joined with "&". Texts, floats and integers are formatted and percent-escaped one value at a
 * time, while AgentID goes in unescaped. Some builders also log the URL through logged before
 * returning it; the payment-password builder does not.
 */
#include "net/HtmlObject.h"

#include "config/Settings.h"
#include "net/NetLog.h"
#include "platform/foundation/SystemLog.h"

#include <QStringList>
#include <QUrl>
#include <initializer_list>
#include <utility>

namespace {

// Every byte outside A-Z a-z 0-9 - . _ ~ as "%" and two upper-case hex digits.
QString escapeValue(const QString &formatted)
{
    // "a b+c/é" becomes "a%20b%2Bc%2F%C3%A9": the text goes out as UTF-8, and every byte outside
    // the unreserved set is escaped, "/" and "&" included, so no value can split the query.
    return QString::fromLatin1(QUrl::toPercentEncoding(formatted));
}

// The three value formats, each escaped on its own. The settings (AgentID) go in as
// they stand.
QString T(const QString &text)
{
    // A null text is sent as "(null)", while an empty but non-null text gives an empty value after
    // "=".
    return escapeValue(text.isNull() ? QStringLiteral("(null)") : text);
}

QString F(float value)
{
    // "%f" gives six decimals from the float widened to double: 1.0 gives "1.000000" and 39.9 as a
    // float gives "39.900002". "." and "-" are unreserved, so "-116.400002" passes the escape
    // unchanged.
    return escapeValue(QString::asprintf("%f", double(value)));
}

QString D(int value)
{
    // Only digits and a leading "-", all unreserved, so "-42" leaves the escape as it came in.
    return escapeValue(QString::number(value));
}

using Pairs = std::initializer_list<std::pair<const char *, QString>>;

QString build(const QString &servicePath, const char *operation, Pairs pairs)
{
    // build(path, "x.do", {{"a", "1"}, {"b", "2"}}) gives ServerBaseURL + path + "x.do?a=1&b=2".
    // Keys are written as given and values are used exactly as passed, so any escaping must
    // already have been done by T, F or D.
    QStringList query;
    for (const auto &[key, value] : pairs)
        query << QLatin1String(key) + QLatin1Char('=') + value;
    return ServerBaseURL + servicePath + QLatin1String(operation) + QLatin1Char('?') + query.join(QLatin1Char('&'));
}

QString client(const char *operation, Pairs pairs)
{
    return build(ClientServicePath, operation, pairs);
}

QString pay(const char *operation, Pairs pairs)
{
    return build(PayServicePath, operation, pairs);
}

QString logged(const char *label, const QString &url)
{
    // Returns the same string it logged, so a builder can log and return in one expression.
    SystemLog::log(lcNet(), QLatin1String(label) + url);
    return url;
}

} // namespace

QString HtmlObject::newGenerateLoginCodeWithTel(const QString &tel)
{
    // Carries only the phone number and the agent, with no protocol pair.
    return logged("New login code URL = ", client("captcha.do", {{"clientTel", T(tel)}, {"agentID", AgentID}}));
}

QString HtmlObject::newGenerateLoginWithTel_captcha(const QString &tel, const QString &captcha)
{
    // Like the code request, no protocol pair; the captcha is escaped like any other text.
    return logged("New login URL = ",
                  client("login.do", {{"clientTel", T(tel)}, {"captcha", T(captcha)}, {"agentID", AgentID}}));
}

QString HtmlObject::newGenerateUserInfoWithTel_ver_protocol(const QString &tel, float ver, const QString &protocol)
{
    // Query order is ver, clientTel, agentID, protocol, which differs from the parameter order.
    return logged("User info URL = ",
                  client("clientInfo.do",
                         {{"ver", F(ver)}, {"clientTel", T(tel)}, {"agentID", AgentID}, {"protocol", T(protocol)}}));
}

QString HtmlObject::newGenerateSaveUserNameWithVer_tel_name_protocol(float ver, const QString &tel, const QString &name,
                                                                     const QString &protocol)
{
    // The name goes out as UTF-8 escapes, so a name in any script reaches the server as %XX bytes.
    return logged("Save user name URL = ", client("saveNameInfo.do", {{"ver", F(ver)},
                                                                      {"clientTel", T(tel)},
                                                                      {"name", T(name)},
                                                                      {"protocol", T(protocol)},
                                                                      {"agentID", AgentID}}));
}

QString HtmlObject::newGenerateSaveUserSexWithVer_tel_sex_protocol(float ver, const QString &tel, const QString &sex,
                                                                   const QString &protocol)
{
    // Same shape as the name request, with sex in place of name.
    return logged("Save user sex URL = ", client("saveSexInfo.do", {{"ver", F(ver)},
                                                                    {"clientTel", T(tel)},
                                                                    {"sex", T(sex)},
                                                                    {"protocol", T(protocol)},
                                                                    {"agentID", AgentID}}));
}

// Carries the payment password: built and returned, never logged.
QString HtmlObject::newGenerateSavePasswordWithVer_tel_password_protocol(float ver, const QString &tel,
                                                                         const QString &password,
                                                                         const QString &protocol)
{
    // Not passed through logged, so the password does not reach the log from here. HTTPClient also
    // skips logging this operation, matching it by path.
    return client("savePasswordInfo.do", {{"ver", F(ver)},
                                          {"clientTel", T(tel)},
                                          {"password", T(password)},
                                          {"protocol", T(protocol)},
                                          {"agentID", AgentID}});
}

QString HtmlObject::newGenerateOneKeyPointDriverWithVer_tel_clientid_startAddr_lat_lon_acc_driverBh_protocol(
    float ver, const QString &tel, const QString &clientid, const QString &startAddr, float lat, float lon, int acc,
    const QString &driverBh, const QString &protocol)
{
    // Shares submitOrder.do with the full order builder below but adds driverBh and sends accuracy
    // as an integer through D. It has no end address, time or driver count.
    return logged("One key point URL = ", client("submitOrder.do", {{"ver", F(ver)},
                                                                    {"clientTel", T(tel)},
                                                                    {"clientID", T(clientid)},
                                                                    {"startAddress", T(startAddr)},
                                                                    {"lat", F(lat)},
                                                                    {"lon", F(lon)},
                                                                    {"accuracy", D(acc)},
                                                                    {"driverBh", T(driverBh)},
                                                                    {"protocol", T(protocol)},
                                                                    {"agentID", AgentID}}));
}

QString HtmlObject::
    newGenerateSubmitOrderWithVer_tel_clientID_startAddr_endAddress_time_count_contactName_contactTel_lat_lon_acc_protocol(
        float ver, const QString &tel, const QString &clientID, const QString &startAddr, const QString &endAddress,
        const QString &time, int count, const QString &contactName, const QString &contactTel, float lat, float lon,
        const QString &acc, const QString &protocol)
{
    // Here accuracy arrives as text and goes through T, so a null accuracy is sent as "(null)".
    // clientID comes before clientTel, the reverse of the one-key order.
    return logged("Submit order URL = ", client("submitOrder.do", {{"ver", F(ver)},
                                                                   {"clientID", T(clientID)},
                                                                   {"clientTel", T(tel)},
                                                                   {"startAddress", T(startAddr)},
                                                                   {"endAddress", T(endAddress)},
                                                                   {"yuYueTime", T(time)},
                                                                   {"driverCount", D(count)},
                                                                   {"contactName", T(contactName)},
                                                                   {"contactTel", T(contactTel)},
                                                                   {"lat", F(lat)},
                                                                   {"lon", F(lon)},
                                                                   {"accuracy", T(acc)},
                                                                   {"protocol", T(protocol)},
                                                                   {"agentID", AgentID}}));
}

QString HtmlObject::newGenerateDowntimeWithVer_orderIDs_protocol(float ver, const QString &orderIDs,
                                                                 const QString &protocol)
{
    // One of two client-service builders with no agentID pair; orderInfo.do is the other. orderIDs
    // is one text, so any separator inside it is escaped with it: "1,2" becomes "1%2C2".
    return logged("Downtime URL = ", client("getOrdersStatus.do",
                                            {{"ver", F(ver)}, {"orderIDs", T(orderIDs)}, {"protocol", T(protocol)}}));
}

QString HtmlObject::newGenerateCancelOrderWithVer_orderIDs_tel_protocol(float ver, const QString &orderIDs,
                                                                        const QString &tel, const QString &protocol)
{
    // orderIDs is escaped whole, as in the status request; agentID comes before protocol.
    return logged("cancelOrders URL = ", client("cancelOrders.do", {{"ver", F(ver)},
                                                                    {"orderIDs", T(orderIDs)},
                                                                    {"clientTel", T(tel)},
                                                                    {"agentID", AgentID},
                                                                    {"protocol", T(protocol)}}));
}

QString HtmlObject::newGenerateSettleCodeWithVer_tel_protocol(float ver, const QString &tel, const QString &protocol)
{
    // Asks for a code on the client service by phone number, token and agent.
    return logged("Settle code URL = ",
                  client("getIdentifying.do",
                         {{"ver", F(ver)}, {"clientTel", T(tel)}, {"protocol", T(protocol)}, {"agentID", AgentID}}));
}

QString HtmlObject::newGenerateHiddenOrderWithVer_orderID_protocol_tel(float ver, const QString &orderID,
                                                                       const QString &protocol, const QString &tel)
{
    // Here agentID sits between protocol and clientTel.
    return logged("Hidden order URL = ", client("hiddenOrder.do", {{"ver", F(ver)},
                                                                   {"orderID", T(orderID)},
                                                                   {"protocol", T(protocol)},
                                                                   {"agentID", AgentID},
                                                                   {"clientTel", T(tel)}}));
}

QString HtmlObject::newGenerateCurrentOrderWithVer_tel_protocol(float ver, const QString &tel, const QString &protocol)
{
    // From this builder on, up to the update URL, the builders return their URL without logging
    // it.
    return client("reservedOrderList.do",
                  {{"ver", F(ver)}, {"clientTel", T(tel)}, {"protocol", T(protocol)}, {"agentID", AgentID}});
}

QString HtmlObject::newGenerateCurrentOrderCountWithVer_tel_protocol(float ver, const QString &tel,
                                                                     const QString &protocol)
{
    // Same pairs and order as the current-order list, under its own operation.
    return client("reservedOrderCount.do",
                  {{"ver", F(ver)}, {"clientTel", T(tel)}, {"protocol", T(protocol)}, {"agentID", AgentID}});
}

QString HtmlObject::newGenerateCurrentOrderDriverGPSWithVer_driverBh_tel_protocol(float ver, const QString &driverBh,
                                                                                  const QString &tel,
                                                                                  const QString &protocol)
{
    // The driver is named by driverBh, which comes last in the query.
    return client("driverPosition.do", {{"ver", F(ver)},
                                        {"clientTel", T(tel)},
                                        {"protocol", T(protocol)},
                                        {"agentID", AgentID},
                                        {"driverBh", T(driverBh)}});
}

QString HtmlObject::newGenerateOldOrderWithVer_tel_protocol_agentID_page(float ver, const QString &tel,
                                                                         const QString &protocol,
                                                                         const QString &agentID, const QString &page)
{
    Q_UNUSED(agentID);
    // The page goes in as text through T, so a null page is sent as "(null)". The agentID pair is
    // filled from the AgentID setting.
    return client(
        "orderList.do",
        {{"ver", F(ver)}, {"clientTel", T(tel)}, {"protocol", T(protocol)}, {"agentID", AgentID}, {"page", T(page)}});
}

QString HtmlObject::newGenerateAccountCodeWithVer_tel_protocol(float ver, const QString &tel, const QString &protocol)
{
    // Same four pairs as the order list and count requests, under the QR-code operation.
    return client("accountQRCode.do",
                  {{"ver", F(ver)}, {"clientTel", T(tel)}, {"protocol", T(protocol)}, {"agentID", AgentID}});
}

QString HtmlObject::newGenerateMemberInfoWithVer_tel_protocol(float ver, const QString &tel, const QString &protocol)
{
    // The same four pairs again, under accountInfo.do.
    return client("accountInfo.do",
                  {{"ver", F(ver)}, {"clientTel", T(tel)}, {"protocol", T(protocol)}, {"agentID", AgentID}});
}

QString HtmlObject::newGenerateAccountDetailWithVer_tel_protocol_page(float ver, const QString &tel,
                                                                      const QString &protocol, int page)
{
    // The page goes in as an integer through D: 2 gives "page=2".
    return client(
        "accountInfoDetail.do",
        {{"ver", F(ver)}, {"clientTel", T(tel)}, {"protocol", T(protocol)}, {"agentID", AgentID}, {"page", D(page)}});
}

QString HtmlObject::newGenerateListOrderWithVer_tel_page_protocol(float ver, const QString &tel, int page,
                                                                  const QString &protocol)
{
    // Same operation as the page-text builder above, here with page taken as an integer and placed
    // before protocol.
    return client(
        "orderList.do",
        {{"ver", F(ver)}, {"clientTel", T(tel)}, {"page", D(page)}, {"protocol", T(protocol)}, {"agentID", AgentID}});
}

QString HtmlObject::newGenerateEvaluateOrderWithVer_orderID_content_score_tel_protocol(
    float ver, const QString &orderID, const QString &content, int score, const QString &tel, const QString &protocol)
{
    // The content is escaped whole, so line breaks and "&" in it stay inside the one value; the
    // score goes through D.
    return client("submitEvaluate.do", {{"ver", F(ver)},
                                        {"orderID", T(orderID)},
                                        {"content", T(content)},
                                        {"score", D(score)},
                                        {"clientTel", T(tel)},
                                        {"protocol", T(protocol)},
                                        {"agentID", AgentID}});
}

QString HtmlObject::newGenerateOrderInfoWithVer_orderID_tel_protocol(float ver, const QString &orderID,
                                                                     const QString &tel, const QString &protocol)
{
    // No agentID pair, as with the status request.
    return client("orderInfo.do",
                  {{"ver", F(ver)}, {"orderID", T(orderID)}, {"clientTel", T(tel)}, {"protocol", T(protocol)}});
}

QString HtmlObject::newGenerateNearByDriversWithVer_tel_lat_lon_qty_stat_protocol(float ver, const QString &tel,
                                                                                  float lat, float lon, int qty,
                                                                                  int stat, const QString &protocol)
{
    // qty and stat are sent as given through D, and each coordinate takes six decimals.
    return client("driverLocation.do", {{"ver", F(ver)},
                                        {"clientTel", T(tel)},
                                        {"lat", F(lat)},
                                        {"lon", F(lon)},
                                        {"qty", D(qty)},
                                        {"stat", D(stat)},
                                        {"protocol", T(protocol)},
                                        {"agentID", AgentID}});
}

QString HtmlObject::newGenerateTheDriverWithVer_driverBh_protocol(float ver, const QString &driverBh,
                                                                  const QString &protocol)
{
    // Same operation as the nearby request, but selected by driverBh, with no phone number or
    // coordinates.
    return client("driverLocation.do",
                  {{"ver", F(ver)}, {"driverBh", T(driverBh)}, {"protocol", T(protocol)}, {"agentID", AgentID}});
}

QString HtmlObject::newGenerateDriverEvaluateContentWithVer_driverBh_page_protocol(float ver, const QString &driverBh,
                                                                                   int page, const QString &protocol)
{
    // Pages through one driver's evaluations, with the page sent as an integer.
    return client("driverEvaluateList.do", {{"ver", F(ver)},
                                            {"driverBh", T(driverBh)},
                                            {"page", D(page)},
                                            {"protocol", T(protocol)},
                                            {"agentID", AgentID}});
}

QString HtmlObject::newGenerateGetInvitationCodeWithVer_tel_protocol(float ver, const QString &tel,
                                                                     const QString &protocol)
{
    // Same four pairs as the account requests, under getInvitationCode.do.
    return client("getInvitationCode.do",
                  {{"ver", F(ver)}, {"clientTel", T(tel)}, {"protocol", T(protocol)}, {"agentID", AgentID}});
}

QString HtmlObject::newGenerateActivityInvitationCodeWithVer_tel_code_protocol(float ver, const QString &tel,
                                                                               const QString &code,
                                                                               const QString &protocol)
{
    // The code the customer typed is escaped like any text, under the key invitationCode.
    return client("checkInvitationCode.do", {{"ver", F(ver)},
                                             {"clientTel", T(tel)},
                                             {"invitationCode", T(code)},
                                             {"protocol", T(protocol)},
                                             {"agentID", AgentID}});
}

QString HtmlObject::newGenerateSubmitOpinionWithVer_name_tel_content_protocol(float ver, const QString &name,
                                                                              const QString &tel,
                                                                              const QString &content,
                                                                              const QString &protocol)
{
    // Both the name and the advice text go out escaped as UTF-8, under clientName and
    // adviceContent.
    return client("AdviceBack.do", {{"ver", F(ver)},
                                    {"clientName", T(name)},
                                    {"clientTel", T(tel)},
                                    {"adviceContent", T(content)},
                                    {"protocol", T(protocol)},
                                    {"agentID", AgentID}});
}

QString HtmlObject::newGenerateOpinionListWithVer_tel_protocol(float ver, const QString &tel, const QString &protocol)
{
    // Lists the advice sent earlier for this phone number.
    return client("AdviceBackList.do",
                  {{"ver", F(ver)}, {"clientTel", T(tel)}, {"protocol", T(protocol)}, {"agentID", AgentID}});
}

QString HtmlObject::newGenerateSystemParameterWithVer_mobile(float ver, const QString &mobile)
{
    // Sends mobile as text and a type value that is 3 on every call; there is no protocol pair.
    return client("systemClientConfig.do",
                  {{"ver", F(ver)}, {"mobile", T(mobile)}, {"type", D(3)}, {"agentID", AgentID}});
}

QString HtmlObject::verifyMemberCardWithVer_tel_accountNum_amount_type_protocol(float ver, const QString &tel,
                                                                                const QString &accountNum, int amount,
                                                                                int type, const QString &protocol)
{
    // Built on the pay service path with no agentID pair; amount and type go through D.
    return pay("aliPaycheck.do", {{"ver", F(ver)},
                                  {"clientTel", T(tel)},
                                  {"accountNum", T(accountNum)},
                                  {"amount", D(amount)},
                                  {"type", D(type)},
                                  {"protocol", T(protocol)}});
}

QString HtmlObject::paymentNotifyWithVer_notifyId_sign_outTrade_tradeStatus_totalFee_protocol(
    float ver, const QString &notifyId, const QString &sign, const QString &outTrade, int tradeStatus, int totalFee,
    const QString &protocol)
{
    // Keys keep their underscores as given. notify_id and sign are escaped like any text, so a
    // sign holding "+", "/" or "=" arrives as %2B, %2F and %3D.
    return pay("aliPayNotice.do", {{"ver", F(ver)},
                                   {"notify_id", T(notifyId)},
                                   {"sign", T(sign)},
                                   {"out_trade_no", T(outTrade)},
                                   {"trade_status", D(tradeStatus)},
                                   {"total_fee", D(totalFee)},
                                   {"protocol", T(protocol)}});
}

QString HtmlObject::newGenerateUpdateWithVer(float ver)
{
    Q_UNUSED(ver);
    // The URL does not depend on ver: it is ServerBaseURL + "APPLink/" + UpdateChannel +
    // "/IOSclient.json", with no query.
    return logged("New Version update URL = ",
                  ServerBaseURL + QStringLiteral("APPLink/") + UpdateChannel + QStringLiteral("/IOSclient.json"));
}

QString HtmlObject::getCompanyInfoURL()
{
    // One of three static pages under "html/" + OperatorCode, returned without logging.
    return ServerBaseURL + QStringLiteral("html/") + OperatorCode + QStringLiteral("/about.html");
}

QString HtmlObject::getCompanyFeeURL()
{
    return ServerBaseURL + QStringLiteral("html/") + OperatorCode + QStringLiteral("/price.html");
}

QString HtmlObject::getCompanyProtocolURL()
{
    return ServerBaseURL + QStringLiteral("html/") + OperatorCode + QStringLiteral("/protocol.html");
}

QString HtmlObject::generateAddressWithLat_lon(float lat, float lon)
{
    // The coordinates are not escaped: "%f,%f" gives a text such as "39.900002,116.400002" with a
    // bare comma, and GeocoderKey is appended as it stands.
    const QString location = QString::asprintf("%f,%f", double(lat), double(lon));
    return logged("Reverser address URL= ", GeocoderBaseURL + QStringLiteral("/geocoder?output=json&location=")
                                                + location + QStringLiteral("&key=") + GeocoderKey);
}

QString HtmlObject::notComplete()
{
    // Returns a null QString.
    return QString();
}
