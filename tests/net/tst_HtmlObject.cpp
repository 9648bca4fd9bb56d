// Every URL the app builds, compared as whole texts, and what each builder logs.
#include "config/Settings.h"
#include "core/LogCapture.h"
#include "net/HtmlObject.h"
#include "platform/foundation/SystemLog.h"

#include <QStringList>
#include <QtTest>
#include <functional>
#include <optional>
#include <vector>

namespace {

// Plain digits, so every builder is expected to pass the phone number through unchanged.
const QString TEL = QStringLiteral("13800000000");
// A token made of the characters that would split or corrupt a query if left raw.
const QString TOK = QStringLiteral("a+b=c&d%e");
const QString TOKe = QStringLiteral("a%2Bb%3Dc%26d%25e");
// Mixes non-ASCII text with a space, to check how builders encode a free-text address.
const QString ADDR = QStringLiteral("文三路 100号");
// Expected encoding of ADDR: each UTF-8 byte becomes %XX, and the space becomes %20 rather than
// '+'.
const QString ADDRe = QStringLiteral("%E6%96%87%E4%B8%89%E8%B7%AF%20100%E5%8F%B7");
// Expected text wherever a null QString is passed. Builders write "(null)" and then percent-encode
// its parentheses. An empty but non-null string gives an empty value instead, as the order-form
// case shows.
const QString NUL = QStringLiteral("%28null%29");
const float LAT = 30.2741f;  // "30.274099": single precision widened to double
const float LON = 120.1551f; // "120.155098"
// Every expected URL spells this version as "3.150000", six decimal places. A change to
// ClientVersion means updating all of those strings.
const float VER = ClientVersion;

QString client(const QString &rest)
{
    // Expected URLs are built from the same base constant as the code under test. A change of
    // server base therefore does not break these comparisons, but a change of path does.
    return ServerBaseURL + QStringLiteral("clientMobileService/") + rest;
}

// Payment endpoints sit under a separate service path, and none of the expected payment URLs carry
// agentID.
QString pay(const QString &rest)
{
    return ServerBaseURL + QStringLiteral("aliPayService/") + rest;
}

// One table row: how to call a builder, the exact URL it must return, and the log line it must
// write.
struct Case
{
    const char *name;
    // The call is wrapped in a lambda so it runs inside everyForm, after init() has started log
    // capture. Calling it while the table is built in everyForm_data would log outside any
    // capture.
    std::function<QString()> build;
    // Compared as the whole string, so parameter order, separators and encoding are all checked at
    // once.
    QString expected;
    const char *logLabel; // nullptr: the builder logs nothing
};

const std::vector<Case> &cases()
{
    // Read each time cases() runs, but only the first call uses it, because the table below is a
    // function-local static built once.
    const QString A = AgentID;
    // Static, so everyForm_data and everyForm index the same vector, and a row index stays valid
    // across both.
    static const std::vector<Case> all = {
        {"captcha", [] { return HtmlObject::newGenerateLoginCodeWithTel(TEL); },
         client("captcha.do?clientTel=13800000000&agentID=" + A), "New login code URL = "},
        {"captcha, absent phone", [] { return HtmlObject::newGenerateLoginCodeWithTel(QString()); },
         client("captcha.do?clientTel=" + NUL + "&agentID=" + A), "New login code URL = "},
        {"login", [] { return HtmlObject::newGenerateLoginWithTel_captcha(TEL, QStringLiteral("1234")); },
         client("login.do?clientTel=13800000000&captcha=1234&agentID=" + A), "New login URL = "},
        {"clientInfo", [] { return HtmlObject::newGenerateUserInfoWithTel_ver_protocol(TEL, VER, TOK); },
         client("clientInfo.do?ver=3.150000&clientTel=13800000000&agentID=" + A + "&protocol=" + TOKe),
         "User info URL = "},
        {"saveNameInfo",
         [] {
             // The space in the name must come out as %20, and agentID comes last here, after
             // protocol.
             return HtmlObject::newGenerateSaveUserNameWithVer_tel_name_protocol(VER, TEL, QStringLiteral("张 三"),
                                                                                 TOK);
         },
         client("saveNameInfo.do?ver=3.150000&clientTel=13800000000&name=%E5%BC%A0%20%E4%B8%89&protocol=" + TOKe
                + "&agentID=" + A),
         "Save user name URL = "},
        {"saveSexInfo",
         [] { return HtmlObject::newGenerateSaveUserSexWithVer_tel_sex_protocol(VER, TEL, QStringLiteral("男"), TOK); },
         client("saveSexInfo.do?ver=3.150000&clientTel=13800000000&sex=%E7%94%B7&protocol=" + TOKe + "&agentID=" + A),
         "Save user sex URL = "},
        {"savePasswordInfo",
         [] {
             // Paired with a null logLabel below: the password builder must not log at all, so the
             // password never appears in the log.
             return HtmlObject::newGenerateSavePasswordWithVer_tel_password_protocol(VER, TEL, QStringLiteral("123456"),
                                                                                     TOK);
         },
         client("savePasswordInfo.do?ver=3.150000&clientTel=13800000000&password=123456&protocol=" + TOKe
                + "&agentID=" + A),
         nullptr},
        {"submitOrder, one key",
         [] {
             return HtmlObject::
                 newGenerateOneKeyPointDriverWithVer_tel_clientid_startAddr_lat_lon_acc_driverBh_protocol(
                     VER, TEL, QStringLiteral("C1001"), ADDR, LAT, LON, 1, QStringLiteral("D007"), TOK);
         },
         client("submitOrder.do?ver=3.150000&clientTel=13800000000&clientID=C1001&startAddress=" + ADDRe
                + "&lat=30.274099&lon=120.155098&accuracy=1&driverBh=D007&protocol=" + TOKe + "&agentID=" + A),
         "One key point URL = "},
        {"submitOrder, one key before any fix or address",
         [] {
             // Checks number formatting at the edges: zero prints as 0.000000 and a negative
             // longitude keeps its sign with six decimals. The null address becomes NUL.
             return HtmlObject::
                 newGenerateOneKeyPointDriverWithVer_tel_clientid_startAddr_lat_lon_acc_driverBh_protocol(
                     VER, TEL, QStringLiteral("C1001"), QString(), 0.0f, -33.5f, 1, QStringLiteral("D007"), TOK);
         },
         client("submitOrder.do?ver=3.150000&clientTel=13800000000&clientID=C1001&startAddress=" + NUL
                + "&lat=0.000000&lon=-33.500000&accuracy=1&driverBh=D007&protocol=" + TOKe + "&agentID=" + A),
         "One key point URL = "},
        {"submitOrder, order form",
         [] {
             // Passes empty, not null, strings for endAddress and contactName, which must appear
             // as bare "name=" pairs. The output puts clientID before clientTel, and contactTel's
             // space and '&' are escaped.
             return HtmlObject::
                 newGenerateSubmitOrderWithVer_tel_clientID_startAddr_endAddress_time_count_contactName_contactTel_lat_lon_acc_protocol(
                     VER, TEL, QStringLiteral("C1001"), ADDR, QStringLiteral(""), QStringLiteral("60"), 3,
                     QStringLiteral(""), QStringLiteral("139 0000&0000"), LAT, LON, QStringLiteral("0"), TOK);
         },
         client("submitOrder.do?ver=3.150000&clientID=C1001&clientTel=13800000000&startAddress=" + ADDRe
                + "&endAddress=&yuYueTime=60&driverCount=3&contactName=&contactTel=139%200000%260000"
                  "&lat=30.274099&lon=120.155098&accuracy=0&protocol="
                + TOKe + "&agentID=" + A),
         "Submit order URL = "},
        {"getOrdersStatus",
         [] {
             // The comma in the ID list is escaped as %2C, and this endpoint adds no agentID.
             return HtmlObject::newGenerateDowntimeWithVer_orderIDs_protocol(VER, QStringLiteral("20001,20002"), TOK);
         },
         client("getOrdersStatus.do?ver=3.150000&orderIDs=20001%2C20002&protocol=" + TOKe), "Downtime URL = "},
        {"cancelOrders",
         [] {
             return HtmlObject::newGenerateCancelOrderWithVer_orderIDs_tel_protocol(VER, QStringLiteral("20001"), TEL,
                                                                                    TOK);
         },
         client("cancelOrders.do?ver=3.150000&orderIDs=20001&clientTel=13800000000&agentID=" + A + "&protocol=" + TOKe),
         "cancelOrders URL = "},
        {"getIdentifying", [] { return HtmlObject::newGenerateSettleCodeWithVer_tel_protocol(VER, TEL, TOK); },
         client("getIdentifying.do?ver=3.150000&clientTel=13800000000&protocol=" + TOKe + "&agentID=" + A),
         "Settle code URL = "},
        {"hiddenOrder",
         [] {
             // Argument order differs from the query: clientTel is passed last and also appears
             // last, after agentID.
             return HtmlObject::newGenerateHiddenOrderWithVer_orderID_protocol_tel(VER, QStringLiteral("19990"), TOK,
                                                                                   TEL);
         },
         client("hiddenOrder.do?ver=3.150000&orderID=19990&protocol=" + TOKe + "&agentID=" + A
                + "&clientTel=13800000000"),
         "Hidden order URL = "},
        {"reservedOrderList", [] { return HtmlObject::newGenerateCurrentOrderWithVer_tel_protocol(VER, TEL, TOK); },
         client("reservedOrderList.do?ver=3.150000&clientTel=13800000000&protocol=" + TOKe + "&agentID=" + A), nullptr},
        {"reservedOrderCount",
         [] { return HtmlObject::newGenerateCurrentOrderCountWithVer_tel_protocol(VER, TEL, TOK); },
         client("reservedOrderCount.do?ver=3.150000&clientTel=13800000000&protocol=" + TOKe + "&agentID=" + A),
         nullptr},
        {"driverPosition",
         [] {
             // driverBh is passed second but must appear at the end of the query.
             return HtmlObject::newGenerateCurrentOrderDriverGPSWithVer_driverBh_tel_protocol(
                 VER, QStringLiteral("D007"), TEL, TOK);
         },
         client("driverPosition.do?ver=3.150000&clientTel=13800000000&protocol=" + TOKe + "&agentID=" + A
                + "&driverBh=D007"),
         nullptr},
        {"orderList by text page, agentID argument ignored",
         [] {
             // The agentID argument "OTHER" never reaches the URL; the configured AgentID is used
             // instead. Here the page is text.
             return HtmlObject::newGenerateOldOrderWithVer_tel_protocol_agentID_page(
                 VER, TEL, TOK, QStringLiteral("OTHER"), QStringLiteral("2"));
         },
         client("orderList.do?ver=3.150000&clientTel=13800000000&protocol=" + TOKe + "&agentID=" + A + "&page=2"),
         nullptr},
        {"accountQRCode with the record's empty version",
         [] { return HtmlObject::newGenerateAccountCodeWithVer_tel_protocol(QStringLiteral("").toFloat(), TEL, TOK); },
         client("accountQRCode.do?ver=0.000000&clientTel=13800000000&protocol=" + TOKe + "&agentID=" + A), nullptr},
        {"accountInfo", [] { return HtmlObject::newGenerateMemberInfoWithVer_tel_protocol(VER, TEL, TOK); },
         client("accountInfo.do?ver=3.150000&clientTel=13800000000&protocol=" + TOKe + "&agentID=" + A), nullptr},
        {"accountInfoDetail",
         [] { return HtmlObject::newGenerateAccountDetailWithVer_tel_protocol_page(VER, TEL, TOK, 2); },
         client("accountInfoDetail.do?ver=3.150000&clientTel=13800000000&protocol=" + TOKe + "&agentID=" + A
                + "&page=2"),
         nullptr},
        {"orderList by int page",
         [] { return HtmlObject::newGenerateListOrderWithVer_tel_page_protocol(VER, TEL, -1, TOK); },
         client("orderList.do?ver=3.150000&clientTel=13800000000&page=-1&protocol=" + TOKe + "&agentID=" + A), nullptr},
        {"submitEvaluate",
         [] {
             // Free-text content is UTF-8 percent-encoded, and the integer score is written as
             // plain decimal.
             return HtmlObject::newGenerateEvaluateOrderWithVer_orderID_content_score_tel_protocol(
                 VER, QStringLiteral("19990"), QStringLiteral("非常满意"), 10, TEL, TOK);
         },
         client("submitEvaluate.do?ver=3.150000&orderID=19990&content=%E9%9D%9E%E5%B8%B8%E6%BB%A1%E6%84%8F&score=10"
                "&clientTel=13800000000&protocol="
                + TOKe + "&agentID=" + A),
         nullptr},
        {"orderInfo",
         [] {
             // Unlike most client endpoints, orderInfo carries no agentID.
             return HtmlObject::newGenerateOrderInfoWithVer_orderID_tel_protocol(VER, QStringLiteral("19990"), TEL,
                                                                                 TOK);
         },
         client("orderInfo.do?ver=3.150000&orderID=19990&clientTel=13800000000&protocol=" + TOKe), nullptr},
        {"driverLocation nearby, signed in",
         [] {
             // With a signed-in user, stat is 2 and the phone and token are both present.
             return HtmlObject::newGenerateNearByDriversWithVer_tel_lat_lon_qty_stat_protocol(VER, TEL, LAT, LON, 6, 2,
                                                                                              TOK);
         },
         client(
             "driverLocation.do?ver=3.150000&clientTel=13800000000&lat=30.274099&lon=120.155098&qty=6&stat=2&protocol="
             + TOKe + "&agentID=" + A),
         nullptr},
        {"driverLocation nearby, signed out",
         [] {
             // Signed out, the phone and token are null and each becomes NUL, yet agentID is still
             // appended.
             return HtmlObject::newGenerateNearByDriversWithVer_tel_lat_lon_qty_stat_protocol(VER, QString(), LAT, LON,
                                                                                              6, 1, QString());
         },
         client("driverLocation.do?ver=3.150000&clientTel=" + NUL
                + "&lat=30.274099&lon=120.155098&qty=6&stat=1&protocol=" + NUL + "&agentID=" + A),
         nullptr},
        {"driverLocation one driver",
         [] { return HtmlObject::newGenerateTheDriverWithVer_driverBh_protocol(VER, QStringLiteral("D007"), TOK); },
         client("driverLocation.do?ver=3.150000&driverBh=D007&protocol=" + TOKe + "&agentID=" + A), nullptr},
        {"driverEvaluateList",
         [] {
             // A null protocol is encoded as NUL, just as a null phone is.
             return HtmlObject::newGenerateDriverEvaluateContentWithVer_driverBh_page_protocol(
                 VER, QStringLiteral("D007"), 1, QString());
         },
         client("driverEvaluateList.do?ver=3.150000&driverBh=D007&page=1&protocol=" + NUL + "&agentID=" + A), nullptr},
        {"getInvitationCode",
         [] { return HtmlObject::newGenerateGetInvitationCodeWithVer_tel_protocol(VER, TEL, TOK); },
         client("getInvitationCode.do?ver=3.150000&clientTel=13800000000&protocol=" + TOKe + "&agentID=" + A), nullptr},
        {"checkInvitationCode",
         [] {
             // The space in the invitation code must be encoded as %20.
             return HtmlObject::newGenerateActivityInvitationCodeWithVer_tel_code_protocol(
                 VER, TEL, QStringLiteral("K7 Q2"), TOK);
         },
         client("checkInvitationCode.do?ver=3.150000&clientTel=13800000000&invitationCode=K7%20Q2&protocol=" + TOKe
                + "&agentID=" + A),
         nullptr},
        {"AdviceBack, name absent after a restart",
         [] {
             // The name is null, and the content holds '&', '=' and '%'. All three must be
             // escaped, or the server would read the content as several parameters.
             return HtmlObject::newGenerateSubmitOpinionWithVer_name_tel_content_protocol(
                 VER, QString(), TEL, QStringLiteral("好 & 快=100%"), TOK);
         },
         client("AdviceBack.do?ver=3.150000&clientName=" + NUL
                + "&clientTel=13800000000&adviceContent=%E5%A5%BD%20%26%20%E5%BF%AB%3D100%25&protocol=" + TOKe
                + "&agentID=" + A),
         nullptr},
        {"AdviceBackList", [] { return HtmlObject::newGenerateOpinionListWithVer_tel_protocol(VER, TEL, TOK); },
         client("AdviceBackList.do?ver=3.150000&clientTel=13800000000&protocol=" + TOKe + "&agentID=" + A), nullptr},
        {"systemClientConfig", [] { return HtmlObject::newGenerateSystemParameterWithVer_mobile(VER, TEL); },
         client("systemClientConfig.do?ver=3.150000&mobile=13800000000&type=3&agentID=" + A), nullptr},
        {"aliPaycheck",
         [] {
             // '~' is unreserved, so it stays raw in accountNum. The payment path adds no agentID.
             return HtmlObject::verifyMemberCardWithVer_tel_accountNum_amount_type_protocol(
                 VER, TEL, QStringLiteral("62~1"), 100, 2, TOK);
         },
         pay("aliPaycheck.do?ver=3.150000&clientTel=13800000000&accountNum=62~1&amount=100&type=2&protocol=" + TOKe),
         nullptr},
        {"aliPayNotice",
         [] {
             // '/' and '=' in the signature are escaped, and the '_' in out_trade_no stays raw.
             return HtmlObject::paymentNotifyWithVer_notifyId_sign_outTrade_tradeStatus_totalFee_protocol(
                 VER, QStringLiteral("n1"), QStringLiteral("s/g=="), QStringLiteral("o_1"), 1, 5800, TOK);
         },
         pay("aliPayNotice.do?ver=3.150000&notify_id=n1&sign=s%2Fg%3D%3D&out_trade_no=o_1&trade_status=1&total_fee=5800"
             "&protocol="
             + TOKe),
         nullptr},
        {"version file", [] { return HtmlObject::newGenerateUpdateWithVer(VER); },
         ServerBaseURL + "APPLink/001/IOSclient.json", "New Version update URL = "},
        {"version file ignores ver", [] { return HtmlObject::newGenerateUpdateWithVer(9.5f); },
         ServerBaseURL + "APPLink/001/IOSclient.json", "New Version update URL = "},
        {"about page", [] { return HtmlObject::getCompanyInfoURL(); }, ServerBaseURL + "html/kaplun/about.html",
         nullptr},
        {"price page", [] { return HtmlObject::getCompanyFeeURL(); }, ServerBaseURL + "html/kaplun/price.html",
         nullptr},
        {"terms page", [] { return HtmlObject::getCompanyProtocolURL(); }, ServerBaseURL + "html/kaplun/protocol.html",
         nullptr},
        {"reverse geocoding", [] { return HtmlObject::generateAddressWithLat_lon(LAT, LON); },
         GeocoderBaseURL + "/geocoder?output=json&location=30.274099,120.155098&key=" + GeocoderKey,
         "Reverser address URL= "},
    };
    // Returns a reference to the static table, so the lambdas and strings live for the whole run.
    return all;
}

} // namespace

// Runs each table row as a data-driven case with its own log capture, plus two standalone checks
// on encoding and on notComplete().
class TestHtmlObject : public QObject
{
    Q_OBJECT

private slots:
    // A fresh capture per row, so lines() sees only what that row's builder wrote.
    void init() { m_log.emplace(); }
    // Destroys the capture after each row, so its lines never carry into the next one.
    void cleanup() { m_log.reset(); }

    void everyForm_data()
    {
        // Rows carry only an index into cases(), because a Case with a std::function cannot itself
        // be a QTest column.
        QTest::addColumn<int>("index");
        // Each row takes the case's name as its tag, so a failure report names the endpoint.
        for (size_t i = 0; i < cases().size(); ++i)
            QTest::newRow(cases()[i].name) << int(i);
    }

    void everyForm()
    {
        QFETCH(int, index);
        // The index comes from everyForm_data, which counted the same static vector, so it is
        // always in range.
        const Case &c = cases()[size_t(index)];
        // The builder runs here, after init(), so any log line it writes is captured.
        const QString url = c.build();
        QCOMPARE(url, c.expected);

        // Collected after the call; the capture holds only this row's output.
        const QStringList lines = m_log->lines();
        if (!c.logLabel) {
            // On failure, prints the unexpected lines so the offending log text is visible.
            QVERIFY2(lines.isEmpty(), qPrintable(lines.join('\n')));
            return;
        }
        // Exactly one line: a builder that logs twice, or not at all, fails here.
        QCOMPARE(lines.size(), 1);
        // The log line must be the masked form of the label followed by the returned URL, so the
        // logged text is whatever SystemLog::mask makes of it.
        QCOMPARE(lines.first(), SystemLog::mask(QLatin1String(c.logLabel) + url));
        // Also checks that the encoded token itself never appears in the logged line.
        QVERIFY(!lines.first().contains(TOKe));
    }

    // The characters RFC 3986 calls unreserved must not be percent-encoded.
    void unreservedCharactersStayRaw()
    {
        const QString url = HtmlObject::newGenerateLoginCodeWithTel(QStringLiteral("AZaz09-._~"));
        // The trailing '&' shows the value ended exactly there, with no extra escapes added.
        QVERIFY(url.contains(QLatin1String("clientTel=AZaz09-._~&")));
    }

    // notComplete() must return a null QString, not merely an empty one.
    void notCompleteAnswersNothing() { QVERIFY(HtmlObject::notComplete().isNull()); }

private:
    // Optional, so init() and cleanup() can build and destroy a capture around each test function.
    std::optional<LogCapture> m_log;
};

// Runs the tests under a QCoreApplication, without a GUI application.
QTEST_GUILESS_MAIN(TestHtmlObject)
#include "tst_HtmlObject.moc"
