// Both sides agree: every request the client's own URL builders make is accepted by
// the stand-in (keys, order, value formats, escaping) and its answers come back
// through the client's own fetch operations in the shapes the screens read.
#include "StandInFixture.h"

#include "config/Settings.h"
#include "net/DriverAPI.h"
#include "net/HTTPClient.h"
#include "net/HtmlObject.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/UrlSession.h"
#include "stand-in-server/OperationCatalogue.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMutex>
#include <QSet>
#include <QTest>
#include <memory>

namespace {

// The position every driver query and booking uses. Returned drivers and the driver's GPS are
// expected within 0.05 degrees of it.
const QString kTel = QStringLiteral("13800000000");
const float kLat = 30.2741f;
const float kLon = 120.1551f;

// Turns a callback-style fetch into a blocking call. `start` receives a completion that stores the
// result. The box is shared, so a completion that arrives after the 15 s wait has given up still
// writes into live memory. The mutex covers a completion that runs on another thread.
// `QTest::qWaitFor` keeps processing events while it polls, so replies delivered through the event
// loop can arrive. On a timeout the function warns and returns whatever the box holds, normally an
// empty optional.
template <typename Result, typename Start>
std::optional<Result> waitFor(Start start)
{
    struct Box
    {
        QMutex mutex;
        bool done = false;
        std::optional<Result> value;
    };
    auto box = std::make_shared<Box>();
    start([box](const std::optional<Result> &v) {
        QMutexLocker lock(&box->mutex);
        box->value = v;
        box->done = true;
    });
    const bool arrived = QTest::qWaitFor(
        [box] {
            QMutexLocker lock(&box->mutex);
            return box->done;
        },
        15000);
    if (!arrived)
        qWarning("no completion within 15 s");
    // A completion can land between the last poll and this read, so the read takes the lock as
    // well.
    QMutexLocker lock(&box->mutex);
    return box->value;
}

// This goes through the client's dictionary-shaped fetch. `array()` below goes through the
// array-shaped one, so both parsing paths of `DriverAPI` are exercised.
std::optional<QJsonDocument> dictionary(const QString &url)
{
    return waitFor<QJsonDocument>(
        [&](auto done) { DriverAPI::sharedInstance().fetchDataWithDictionary_withHtml(done, url); });
}

std::optional<QJsonDocument> array(const QString &url)
{
    return waitFor<QJsonDocument>(
        [&](auto done) { DriverAPI::sharedInstance().fetchDataWithArray_withHtml(done, url); });
}

// Raw bytes through the shared URL session, for photos and HTML pages that are not JSON.
std::optional<QByteArray> raw(const QUrl &url)
{
    return waitFor<QByteArray>([&](auto done) { UrlSession::sharedSession().dataTaskWithURL(url, done); });
}

// A failed fetch or a non-object reply becomes an empty object, so the checks that follow fail on
// a missing key rather than dereferencing an empty optional.
QJsonObject object(const QString &url)
{
    const auto doc = dictionary(url);
    return doc && doc->isObject() ? doc->object() : QJsonObject();
}

QJsonArray list(const QString &url)
{
    const auto doc = array(url);
    return doc && doc->isArray() ? doc->array() : QJsonArray{QJsonValue(QStringLiteral("<no array>"))};
}

} // namespace

// The whole protocol runs in one slot because each step depends on the state the earlier ones
// left: the token and client id from the login, the driver number, and the booked order id.
class tst_ClientCompatibility : public QObject
{
    Q_OBJECT

private slots:
    void everyOperationThroughTheClientsNetLayer()
    {
        StandInFixture standIn;
        QVERIFY(standIn.isRunning());
        // The same version value the app sends, passed to each URL builder that takes one.
        const float ver = ClientVersion;
        using H = HtmlObject;

        // Sign-in.
        QCOMPARE(Json::text(object(H::newGenerateLoginCodeWithTel(kTel)), "result"), QString("1"));
        const QString code = standIn.smsCode(kTel);
        QCOMPARE(code.size(), 4);
        const QJsonObject login = object(H::newGenerateLoginWithTel_captcha(kTel, code));
        QCOMPARE(Json::intValue(login, "result"), 1);
        // The session token comes back under "protocol". Every later builder takes it as its token
        // argument.
        const QString token = Json::text(login, "protocol");
        const QString clientID = Json::text(login, "clientID");
        QVERIFY(!token.isEmpty());
        QVERIFY(!clientID.isEmpty());

        // The customer's own records.
        QVERIFY(!Json::text(object(H::newGenerateAccountCodeWithVer_tel_protocol(0.0f, kTel, token)), "dimensionalCode")
                     .isEmpty());
        QCOMPARE(Json::intValue(object(H::newGenerateSaveUserNameWithVer_tel_name_protocol(ver, kTel, "张 三+", token)),
                                "result"),
                 1);
        QCOMPARE(
            Json::intValue(object(H::newGenerateSaveUserSexWithVer_tel_sex_protocol(ver, kTel, "女", token)), "result"),
            1);
        const QJsonObject info = object(H::newGenerateUserInfoWithTel_ver_protocol(kTel, ver, token));
        QCOMPARE(Json::intValue(info, "result"), 0);
        QCOMPARE(Json::text(info, "name"), QString("张 三+")); // escaped on the way out, '+' kept
        QCOMPARE(Json::intValue(info, "sex"), 0);
        QCOMPARE(
            Json::intValue(object(H::newGenerateSavePasswordWithVer_tel_password_protocol(ver, kTel, "012345", token)),
                           "result"),
            1);
        QCOMPARE(standIn.state().paymentPassword(kTel), QString("012345"));

        // Drivers, signed out and in; the photo-fetching form too.
        QVERIFY(!list(H::newGenerateNearByDriversWithVer_tel_lat_lon_qty_stat_protocol(ver, QString(), kLat, kLon, 6, 1,
                                                                                       QString()))
                     .isEmpty());
        // The signed-in query (stat 2, with phone and token) goes through the fetch that also
        // loads each driver's picture. The call above is the signed-out form, with an empty phone
        // and token.
        const auto drivers = waitFor<QList<DriverInfo>>([&](auto done) {
            DriverAPI::sharedInstance().fetchDriverInfoAndPic_withHtml(
                done,
                H::newGenerateNearByDriversWithVer_tel_lat_lon_qty_stat_protocol(ver, kTel, kLat, kLon, 6, 2, token));
        });
        QVERIFY(drivers && !drivers->isEmpty());
        QString bh;
        for (const DriverInfo &d : *drivers) {
            QVERIFY(!d.dDriverPic().isNull());
            QVERIFY(qAbs(d.dDriverLat() - kLat) < 0.05f);
            // The first driver whose status is "1" becomes the driver booked below. The check at
            // 361 fails if none has that status.
            if (bh.isEmpty() && d.dDriverStatus() == QLatin1String("1"))
                bh = d.dDriverBh();
        }
        QVERIFY(!bh.isEmpty());
        QVERIFY(!standIn.requests("photo").isEmpty());
        // Only the request matters here. It must be among the operations the loop at the end
        // expects to have been heard, and its size cannot be negative.
        QVERIFY(list(H::newGenerateDriverEvaluateContentWithVer_driverBh_page_protocol(ver, bh, 1, QString())).size()
                >= 0);
        QCOMPARE(Json::text(object(H::newGenerateTheDriverWithVer_driverBh_protocol(ver, bh, token)), "driverBh"), bh);

        // One-key booking, then its life.
        const QString here =
            Json::text(Json::object(object(H::generateAddressWithLat_lon(kLat, kLon)), "result"), "formatted_address");
        // The reverse-geocoded address for kLat and kLon is reused as the booking's start address
        // and later read back from the current order.
        QVERIFY(here.startsWith("浙江省杭州市"));
        const QJsonObject booked =
            object(H::newGenerateOneKeyPointDriverWithVer_tel_clientid_startAddr_lat_lon_acc_driverBh_protocol(
                ver, kTel, clientID, here, kLat, kLon, 1, bh, token));
        QCOMPARE(Json::intValue(booked, "result"), 1);
        const QString id = Json::array(booked, "orderID").first().toString();
        QVERIFY(!id.isEmpty());
        // The order reports "0" right after booking. Each `advanceOrder` moves it one step, so one
        // step gives "1", and the current-order row then shows driver status "2".
        QCOMPARE(Json::text(object(H::newGenerateDowntimeWithVer_orderIDs_protocol(ver, id, token)), "orderIDsStatus"),
                 QString("0"));
        QVERIFY(standIn.advanceOrder(id));
        QCOMPARE(Json::text(object(H::newGenerateDowntimeWithVer_orderIDs_protocol(ver, id, token)), "orderIDsStatus"),
                 QString("1"));
        const QJsonObject row =
            list(H::newGenerateCurrentOrderWithVer_tel_protocol(ver, kTel, token)).first().toObject();
        QCOMPARE(Json::text(row, "driverStatus"), QString("2"));
        QCOMPARE(Json::text(row, "startAddress"), here);
        QCOMPARE(Json::intValue(object(H::newGenerateCurrentOrderCountWithVer_tel_protocol(ver, kTel, token)), "count"),
                 1);
        const QJsonObject where =
            object(H::newGenerateCurrentOrderDriverGPSWithVer_driverBh_tel_protocol(ver, bh, kTel, token));
        QVERIFY(qAbs(Json::floatValue(where, "lat") - kLat) < 0.05f);
        // The row carries only a path. `HTTPClient::photoURLForPath` makes the full URL, and the
        // bytes must decode as an image.
        const auto photo = raw(HTTPClient::photoURLForPath(Json::text(row, "driverPhotoUrl")));
        QVERIFY(photo && !QImage::fromData(*photo).isNull());
        // Four steps in all. After that the order heads page "1" of the past orders, and page 2 of
        // the order list is empty.
        for (int i = 0; i < 3; ++i)
            QVERIFY(standIn.advanceOrder(id));
        QCOMPARE(list(H::newGenerateOldOrderWithVer_tel_protocol_agentID_page(ver, kTel, token, AgentID, "1"))
                     .first()
                     .toObject()
                     .value("orderID"),
                 QJsonValue(id));
        QCOMPARE(list(H::newGenerateListOrderWithVer_tel_page_protocol(ver, kTel, 2, token)).size(), 0);
        QCOMPARE(Json::intValue(object(H::newGenerateEvaluateOrderWithVer_orderID_content_score_tel_protocol(
                                    ver, id, "非常满意", 10, kTel, token)),
                                "result"),
                 1);
        // The same evaluation sent a second time is refused with 0, so each order can be evaluated
        // once.
        QCOMPARE(Json::intValue(object(H::newGenerateEvaluateOrderWithVer_orderID_content_score_tel_protocol(
                                    ver, id, "非常满意", 10, kTel, token)),
                                "result"),
                 0);
        const QJsonObject detail = object(H::newGenerateOrderInfoWithVer_orderID_tel_protocol(ver, id, kTel, token));
        // The detail must carry more than eight keys, and the evaluation saved above must be among
        // them.
        QVERIFY(detail.size() > 8);
        QCOMPARE(Json::text(detail, "evaluation"), QString("非常满意"));
        // This builder takes the token before the phone, unlike most others, as its name says.
        QCOMPARE(Json::intValue(object(H::newGenerateHiddenOrderWithVer_orderID_protocol_tel(ver, id, token, kTel)),
                                "result"),
                 1);
        QCOMPARE(list(H::newGenerateAccountDetailWithVer_tel_protocol_page(ver, kTel, token, 1))
                     .first()
                     .toObject()
                     .value("type"),
                 QJsonValue("消费"));

        // The order form, and a cancellation of what it made.
        QCOMPARE(
            Json::intValue(
                object(
                    H::newGenerateSubmitOrderWithVer_tel_clientID_startAddr_endAddress_time_count_contactName_contactTel_lat_lon_acc_protocol(
                        ver, kTel, clientID, "武林广场 A&B", "", "60", 2, "", kTel, kLat, kLon, "0", token)),
                "result"),
            1);
        // The first stored order is the one-key booking, so dropping it leaves the orders this
        // form made. It asked for a count of 2, and its start address holds a blank and an '&'
        // that must survive escaping.
        const QStringList ids = standIn.state().orderIDs(kTel).mid(1);
        QCOMPARE(ids.size(), 2);
        const QJsonObject cancelled =
            object(H::newGenerateCancelOrderWithVer_orderIDs_tel_protocol(ver, ids.join(','), kTel, token));
        // Both ids go in one comma-joined parameter, and the reply gives one status per id, in
        // order.
        QCOMPARE(Json::intValue(cancelled, "result"), 2);
        QCOMPARE(Json::text(cancelled, "orderIDsStatus"), QString("2,2"));

        // Invitations (the synchronous request), feedback, the rest of the account.
        const auto invite = UrlSession::sharedSession().sendSynchronousRequest(
            QUrl(H::newGenerateGetInvitationCodeWithVer_tel_protocol(ver, kTel, token)), 3000);
        // The synchronous request blocks for at most 3000 ms. A value means a body arrived.
        QVERIFY(invite.has_value());
        const QJsonObject inviteReply = QJsonDocument::fromJson(*invite).object();
        QCOMPARE(Json::intValue(inviteReply, "result"), 1);
        QCOMPARE(Json::text(inviteReply, "code"), standIn.state().invitationCode(kTel));
        // The customer's own code, answered with the same code "14" that tst_CustomerRecords
        // expects for that case.
        QCOMPARE(Json::text(object(H::newGenerateActivityInvitationCodeWithVer_tel_code_protocol(
                                ver, kTel, Json::text(inviteReply, "code"), token)),
                            "result"),
                 QString("14"));
        QCOMPARE(Json::intValue(object(H::newGenerateSubmitOpinionWithVer_name_tel_content_protocol(
                                    ver, QString(), kTel, "司机很好 100%", token)),
                                "result"),
                 1);
        QVERIFY(standIn.state().answerFeedback(kTel, "谢谢"));
        const QJsonObject feedback =
            list(H::newGenerateOpinionListWithVer_tel_protocol(ver, kTel, token)).first().toObject();
        QCOMPARE(Json::text(feedback, "content"), QString("司机很好 100%"));
        QCOMPARE(Json::text(feedback, "response"), QString("谢谢"));
        QCOMPARE(Json::intValue(object(H::newGenerateMemberInfoWithVer_tel_protocol(ver, kTel, token)), "result"), 1);
        QCOMPARE(Json::intValue(object(H::newGenerateSettleCodeWithVer_tel_protocol(ver, kTel, token)), "result"), 1);
        QVERIFY(dictionary(H::newGenerateSystemParameterWithVer_mobile(ver, kTel)).has_value());
        QVERIFY(
            dictionary(H::verifyMemberCardWithVer_tel_accountNum_amount_type_protocol(ver, kTel, "6222", 100, 1, token))
                .has_value());
        QVERIFY(dictionary(H::paymentNotifyWithVer_notifyId_sign_outTrade_tradeStatus_totalFee_protocol(
                               ver, "n 1", "s+g=", "o&1", 1, 100, token))
                    .has_value());

        // Version file and pages.
        QCOMPARE(Json::intValue(object(H::newGenerateUpdateWithVer(ver)), "verCode"), 1);
        for (const QString &page : {H::getCompanyInfoURL(), H::getCompanyFeeURL(), H::getCompanyProtocolURL()}) {
            const auto html = raw(QUrl(page));
            // Each page must be served and contain the expected name. The URL is printed when the
            // check fails.
            QVERIFY2(html && html->contains("Verolt"), qPrintable(page));
        }

        // Nothing was refused, and every operation of the catalogue was heard.
        QSet<QString> heard;
        // Each recorded request must have been accepted. The first refusal names its operation and
        // reason.
        for (const StandInRequest &r : standIn.requests()) {
            QVERIFY2(r.rejection.isEmpty(), qPrintable(r.operation + ": " + r.rejection));
            heard.insert(r.operation);
        }
        // Every form in the catalogue must have been heard, so an operation added to the catalogue
        // without a call here fails this test.
        for (const OperationForm &f : OperationCatalogue::forms())
            QVERIFY2(heard.contains(f.operation), qPrintable(f.operation));
    }
};

QTEST_GUILESS_MAIN(tst_ClientCompatibility)
#include "tst_ClientCompatibility.moc"
