// The builders of every URL the app requests or opens. Each query value is formatted
// (texts unchanged, an absent text as "(null)", floats "%f" after widening to double,
// ints "%d") and then percent-escaped on its own as UTF-8; everything else of the URL
// is written as it stands.
#pragma once

#include <QString>

// The class holds no data members and every builder is static, returning the finished URL as a
// QString. ver is a float shown with six decimals: 2.1f widens to about 2.0999999 as a double and
// prints as "2.100000".
class HtmlObject
{
public:
    // Under the client service path.
    static QString newGenerateLoginCodeWithTel(const QString &tel);
    // captcha goes out as text unchanged, so a code with leading zeros keeps them exactly as
    // typed.
    static QString newGenerateLoginWithTel_captcha(const QString &tel, const QString &captcha);
    // The ver, tel and protocol trio recurs through most client builders below. protocol is text
    // and is only escaped, never reformatted.
    static QString newGenerateUserInfoWithTel_ver_protocol(const QString &tel, float ver, const QString &protocol);
    // name is free text. A Chinese character goes out as three UTF-8 bytes, each written as its
    // own %XX triplet.
    static QString newGenerateSaveUserNameWithVer_tel_name_protocol(float ver, const QString &tel, const QString &name,
                                                                    const QString &protocol);
    // sex is sent as text, not as a number, so the caller's wording reaches the query as given.
    static QString newGenerateSaveUserSexWithVer_tel_sex_protocol(float ver, const QString &tel, const QString &sex,
                                                                  const QString &protocol);
    static QString newGenerateSavePasswordWithVer_tel_password_protocol(float ver, const QString &tel,
                                                                        const QString &password,
                                                                        const QString &protocol);
    // lat and lon are floats and keep only about seven significant digits before "%f" pads them to
    // six decimals. Here acc is an int printed with "%d".
    static QString newGenerateOneKeyPointDriverWithVer_tel_clientid_startAddr_lat_lon_acc_driverBh_protocol(
        float ver, const QString &tel, const QString &clientid, const QString &startAddr, float lat, float lon, int acc,
        const QString &driverBh, const QString &protocol);
    // Unlike the one-key call, acc is text here and count is the only int. time is passed through
    // as given, so its format is the caller's to get right.
    static QString
    newGenerateSubmitOrderWithVer_tel_clientID_startAddr_endAddress_time_count_contactName_contactTel_lat_lon_acc_protocol(
        float ver, const QString &tel, const QString &clientID, const QString &startAddr, const QString &endAddress,
        const QString &time, int count, const QString &contactName, const QString &contactTel, float lat, float lon,
        const QString &acc, const QString &protocol);
    static QString newGenerateDowntimeWithVer_orderIDs_protocol(float ver, const QString &orderIDs,
                                                                const QString &protocol);
    static QString newGenerateCancelOrderWithVer_orderIDs_tel_protocol(float ver, const QString &orderIDs,
                                                                       const QString &tel, const QString &protocol);
    static QString newGenerateSettleCodeWithVer_tel_protocol(float ver, const QString &tel, const QString &protocol);
    // Here protocol comes before tel, unlike its neighbours, so callers must pass the arguments in
    // that order.
    static QString newGenerateHiddenOrderWithVer_orderID_protocol_tel(float ver, const QString &orderID,
                                                                      const QString &protocol, const QString &tel);
    static QString newGenerateCurrentOrderWithVer_tel_protocol(float ver, const QString &tel, const QString &protocol);
    static QString newGenerateCurrentOrderCountWithVer_tel_protocol(float ver, const QString &tel,
                                                                    const QString &protocol);
    // The driver's number comes before tel here, in the order the name spells out.
    static QString newGenerateCurrentOrderDriverGPSWithVer_driverBh_tel_protocol(float ver, const QString &driverBh,
                                                                                 const QString &tel,
                                                                                 const QString &protocol);
    // agentID is not used: the query always carries the build's AgentID.
    static QString newGenerateOldOrderWithVer_tel_protocol_agentID_page(float ver, const QString &tel,
                                                                        const QString &protocol, const QString &agentID,
                                                                        const QString &page);
    static QString newGenerateAccountCodeWithVer_tel_protocol(float ver, const QString &tel, const QString &protocol);
    static QString newGenerateMemberInfoWithVer_tel_protocol(float ver, const QString &tel, const QString &protocol);
    // page is an int here, so 3 prints as "3". The old-order builder takes page as text instead.
    static QString newGenerateAccountDetailWithVer_tel_protocol_page(float ver, const QString &tel,
                                                                     const QString &protocol, int page);
    // page sits between tel and protocol in this signature.
    static QString newGenerateListOrderWithVer_tel_page_protocol(float ver, const QString &tel, int page,
                                                                 const QString &protocol);
    // score is an int printed with "%d". content is free text and is escaped like any other text
    // value.
    static QString newGenerateEvaluateOrderWithVer_orderID_content_score_tel_protocol(float ver, const QString &orderID,
                                                                                      const QString &content, int score,
                                                                                      const QString &tel,
                                                                                      const QString &protocol);
    static QString newGenerateOrderInfoWithVer_orderID_tel_protocol(float ver, const QString &orderID,
                                                                    const QString &tel, const QString &protocol);
    // qty and stat are ints. lat and lon print with six decimals, so 0.1f gives "0.100000".
    static QString newGenerateNearByDriversWithVer_tel_lat_lon_qty_stat_protocol(float ver, const QString &tel,
                                                                                 float lat, float lon, int qty,
                                                                                 int stat, const QString &protocol);
    static QString newGenerateTheDriverWithVer_driverBh_protocol(float ver, const QString &driverBh,
                                                                 const QString &protocol);
    // page is an int, as in the account-detail builder.
    static QString newGenerateDriverEvaluateContentWithVer_driverBh_page_protocol(float ver, const QString &driverBh,
                                                                                  int page, const QString &protocol);
    static QString newGenerateGetInvitationCodeWithVer_tel_protocol(float ver, const QString &tel,
                                                                    const QString &protocol);
    static QString newGenerateActivityInvitationCodeWithVer_tel_code_protocol(float ver, const QString &tel,
                                                                              const QString &code,
                                                                              const QString &protocol);
    // Three text values, name, tel and content, each escaped on its own.
    static QString newGenerateSubmitOpinionWithVer_name_tel_content_protocol(float ver, const QString &name,
                                                                             const QString &tel, const QString &content,
                                                                             const QString &protocol);
    static QString newGenerateOpinionListWithVer_tel_protocol(float ver, const QString &tel, const QString &protocol);
    // Takes mobile rather than tel, and no protocol.
    static QString newGenerateSystemParameterWithVer_mobile(float ver, const QString &mobile);

    // Under the payment service path (no agentID).
    static QString verifyMemberCardWithVer_tel_accountNum_amount_type_protocol(float ver, const QString &tel,
                                                                               const QString &accountNum, int amount,
                                                                               int type, const QString &protocol);
    // notifyId, sign and outTrade pass as text. tradeStatus and totalFee are ints.
    static QString paymentNotifyWithVer_notifyId_sign_outTrade_tradeStatus_totalFee_protocol(
        float ver, const QString &notifyId, const QString &sign, const QString &outTrade, int tradeStatus, int totalFee,
        const QString &protocol);

    // Other addresses, used as built.
    static QString newGenerateUpdateWithVer(float ver);
    // This and the next two take no arguments, so the address they return depends on nothing the
    // caller gives.
    static QString getCompanyInfoURL();
    static QString getCompanyFeeURL();
    static QString getCompanyProtocolURL();
    // The only values are two floats, each printed with "%f" after widening.
    static QString generateAddressWithLat_lon(float lat, float lon);

    // Nothing calls it; it answers nothing.
    static QString notComplete();
};
