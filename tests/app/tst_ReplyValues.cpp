// Every reply value the screens read, sent once as a text and once as a JSON number,
// through the readers the screens use: a server may send either, and the customer must
// see the same thing both ways. Identifiers come back as the text the server sent, or
// not at all; they are never rounded into an id the server never made.
#include "account/AccountReplies.h"
#include "core/RecordingServer.h"
#include "net/DriverAPI.h"
#include "net/HtmlObject.h"
#include "net/VersionFile.h"
#include "ordering/DriverCenterViewController.h"
#include "orders/CustomCurrentView.h"
#include "service/InvitationViewController.h"
#include "ui/DriverAnnotationView.h"
#include "ui/LoginView.h"
#include "ui/OrderCancellation.h"

#include <QtTest>

#include <functional>
#include <memory>

namespace {

using Reader = std::function<QString(const QByteArray &key, const QByteArray &value)>;

std::optional<QJsonDocument> replyWith(const QByteArray &fixed, const QByteArray &key, const QByteArray &value)
{
    return QJsonDocument::fromJson("{" + fixed + "\"" + key + "\":" + value + "}");
}

// The nearby-driver list as the map and the list get it, through the transport.
QString driverField(const QByteArray &key, const QByteArray &value)
{
    auto server = RecordingServer::install();
    server->reply(QStringLiteral("driverLocation.do"), "[{\"" + key + "\":" + value + "}]");
    auto result = std::make_shared<std::optional<QList<DriverInfo>>>();
    auto done = std::make_shared<QAtomicInt>(0);
    DriverAPI::sharedInstance().fetchDriverInfoAndPic_withHtml(
        [result, done](const std::optional<QList<DriverInfo>> &drivers) {
            *result = drivers;
            done->storeRelease(1);
        },
        HtmlObject::newGenerateNearByDriversWithVer_tel_lat_lon_qty_stat_protocol(
            3.15f, QStringLiteral("13800000000"), 30.0f, 120.0f, 6, 2, QStringLiteral("tok")));
    const bool answered = QTest::qWaitFor([&] { return done->loadAcquire() == 1; }, 10000);
    UrlSession::sharedSession().setInterceptorForTesting(nullptr);
    if (!answered || !*result || (*result)->size() != 1)
        return QStringLiteral("(no driver)");
    const DriverInfo d = (*result)->first();
    const QHash<QByteArray, QString> fields{
        {"driverName", d.dDriverName()},
        {"driverStatus", DriverAnnotationView::statusWord(d.dDriverStatus())},
        {"driverLevel", QString::number(d.dDriverLevel())},
        {"drivingExper", d.dDriverExperience()},
        {"daijiaCount", QString::number(d.dDriverCount())},
        {"distance", d.dDriverDistance()},
        {"driverTel", d.dDriverTel()},
        {"driverLat", QString::number(d.dDriverLat())},
        {"driverLon", QString::number(d.dDriverLon())},
        {"driverBh", d.dDriverBh()},
    };
    return fields.value(key);
}

QString signIn(const QByteArray &key, const QByteArray &value)
{
    // A sign-in counts only with a token, so every other key is read beside one.
    const QByteArray others = key == "result"     ? R"("protocol":"tok",)"
                              : key == "protocol" ? R"("result":1,)"
                                                  : R"("result":1,"protocol":"tok",)";
    const LoginView::LoginReply r = LoginView::readLoginReply(replyWith(others, key, value));
    if (key == "result")
        return r.outcome == LoginView::LoginReply::Outcome::SignedIn ? QStringLiteral("signed in")
                                                                     : QStringLiteral("failed");
    const QHash<QByteArray, QString> fields{
        {"clientID", r.clientID}, {"name", r.name}, {"protocol", r.protocol}, {"sex", r.sex}, {"ver", r.ver}};
    return fields.value(key);
}

QString clientInfo(const QByteArray &key, const QByteArray &value)
{
    const auto info = AccountReplies::clientInfo(replyWith("\"result\":0,", key, value));
    if (!info)
        return QStringLiteral("failed");
    const QHash<QByteArray, QString> fields{{"name", info->name}, {"sex", info->sex}, {"clientID", info->clientID}};
    return fields.value(key);
}

QString versionFile(const QByteArray &key, const QByteArray &value)
{
    const VersionFile file = VersionFile::fromReply(replyWith("", key, value));
    return key == "verCode" ? QString::number(file.verCode()) : file.offerTitle();
}

QString booking(const QByteArray &key, const QByteArray &value)
{
    return DriverCenterViewController::joinedOrderIDs(replyWith("\"result\":1,", key, "[" + value + "]")->object());
}

QString cancellation(const QByteArray &key, const QByteArray &value)
{
    const QByteArray fixed = key == "result" ? "\"orderIDsStatus\":\"2,2\"," : "\"result\":2,";
    return orderCancellationMessage(orderCancellationSucceeded(replyWith(fixed, key, value)));
}

QString activation(const QByteArray &key, const QByteArray &value)
{
    return InvitationViewController::activationResultTitle(replyWith("", key, value));
}

QString currentOrder(const QByteArray &key, const QByteArray &value)
{
    const QByteArray fixed = key == "code" ? "\"driverStatus\":\"2\"," : "";
    return CustomCurrentView::statusText(replyWith(fixed, key, value)->object());
}

const QHash<QString, Reader> &readers()
{
    static const QHash<QString, Reader> all{
        {"nearby drivers", driverField},
        {"sign-in", signIn},
        {"client info", clientInfo},
        {"version file", versionFile},
        {"booking", booking},
        {"cancellation", cancellation},
        {"activation", activation},
        {"current order", currentOrder},
    };
    return all;
}

} // namespace

class TestReplyValues : public QObject
{
    Q_OBJECT

private slots:
    void readsTextsAndNumbersAlike_data()
    {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("asText");
        QTest::addColumn<QByteArray>("asNumber");
        QTest::addColumn<QString>("fromText");
        QTest::addColumn<QString>("fromNumber");
        auto same = [](const char *reader, const char *key, const char *text, const char *number, const QString &read) {
            QTest::addRow("%s %s", reader, key)
                << QString::fromLatin1(reader) << QByteArray(key) << ("\"" + QByteArray(text) + "\"")
                << QByteArray(number) << read << read;
        };
        same("nearby drivers", "driverStatus", "1", "1", "空闲");
        same("nearby drivers", "driverName", "7", "7", "7");
        same("nearby drivers", "driverLevel", "4.5", "4.5", "4.5");
        same("nearby drivers", "drivingExper", "5", "5", "5");
        same("nearby drivers", "daijiaCount", "120", "120", "120");
        same("nearby drivers", "distance", "350", "350", "350");
        same("nearby drivers", "driverTel", "13800000001", "13800000001", "13800000001");
        same("nearby drivers", "driverLat", "30.275", "30.275", "30.275");
        same("nearby drivers", "driverLon", "120.156", "120.156", "120.156");
        same("nearby drivers", "driverBh", "20001", "20001", "20001");
        same("sign-in", "result", "1", "1", "signed in");
        same("sign-in", "clientID", "20001", "20001", "20001");
        same("sign-in", "protocol", "4711", "4711", "4711");
        same("sign-in", "name", "8", "8", "8");
        same("sign-in", "sex", "1", "1", "1");
        same("sign-in", "ver", "3.15", "3.15", "3.15");
        same("client info", "clientID", "20001", "20001", "20001");
        same("client info", "name", "8", "8", "8");
        same("client info", "sex", "0", "0", "女");
        same("version file", "verCode", "2", "2", "2");
        same("version file", "number", "1.5", "1.5", "新版本: 1.50");
        same("booking", "orderID", "20001", "20001", "20001");
        same("cancellation", "result", "2", "2", "温馨提醒：当前订单已成功取消。");
        same("cancellation", "orderIDsStatus", "2", "2", "温馨提醒：当前订单已成功取消。");
        same("activation", "result", "13", "13", "温馨提醒：该邀请码拥有者已经多次被邀请，请另选邀请人。");
        same("current order", "driverStatus", "3", "3", "已就位 ");
        same("current order", "code", "4321", "4321", "来途中 [订单验证码:4321]");

        // Identifiers: a number that is no exact whole number is missing, never rounded.
        auto id = [](const char *row, const char *reader, const char *key, const char *text, const char *number,
                     const QString &fromText, const QString &fromNumber) {
            QTest::newRow(row) << QString::fromLatin1(reader) << QByteArray(key) << ("\"" + QByteArray(text) + "\"")
                               << QByteArray(number) << fromText << fromNumber;
        };
        id("booking 1e20", "booking", "orderID", "100000000000000000000", "1e20", "100000000000000000000", "");
        id("booking 20001.7", "booking", "orderID", "20001.7", "20001.7", "20001.7", "");
        id("sign-in clientID 20001.7", "sign-in", "clientID", "20001.7", "20001.7", "20001.7", QString());
        id("client info clientID 1e20", "client info", "clientID", "1e20", "1e20", "1e20", QString());
        id("driver number 1e20", "nearby drivers", "driverBh", "1e20", "1e20", "1e20", QString());
        // Version numbers no build has: refused, read as missing.
        id("version number 1e300", "version file", "number", "1e300", "1e300", "新版本: 0.00", "新版本: 0.00");
        id("version number -1", "version file", "number", "-1", "-1", "新版本: 0.00", "新版本: 0.00");
        id("version code 1e300", "version file", "verCode", "1e300", "1e300", "1", "0");
    }
    void readsTextsAndNumbersAlike()
    {
        QFETCH(QString, reader);
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, asText);
        QFETCH(QByteArray, asNumber);
        QFETCH(QString, fromText);
        QFETCH(QString, fromNumber);
        QVERIFY(readers().contains(reader));
        QCOMPARE(readers().value(reader)(key, asText), fromText);
        QCOMPARE(readers().value(reader)(key, asNumber), fromNumber);
    }
};

QTEST_MAIN(TestReplyValues)
#include "tst_ReplyValues.moc"
