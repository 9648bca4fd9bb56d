// Every reply value the screens read, sent once as a text and once as a JSON number,
// through the readers the screens use: a server may send either, and the customer must
// see the same thing both ways. Identifiers come back as the text the server sent, or
// not at all; they are never rounded into an id the server never made.
//
// And whole replies as the stand-in gives them, kept in replies/<operation>.json with
// spoiled variants beside them (<operation>.texts.json: numbers as texts, .missing:
// keys left out, .types: values of the wrong kind), each read by the screens' reader
// and compared with the reading in the matching .expected.json. To take the replies
// afresh from the stand-in (the variants and readings stay hand-made):
//     VEROLT_RECORD_REPLIES=$PWD/tests/app/replies build/tests/app_tst_ReplyValues recordReplies
#include "TestWorld.h"
#include "account/AccountReplies.h"
#include "config/Settings.h"
#include "net/DriverAPI.h"
#include "net/HtmlObject.h"
#include "net/VersionFile.h"
#include "ordering/DriverCenterViewController.h"
#include "orders/CustomCurrentView.h"
#include "service/ServiceReplies.h"
#include "ui/DriverAnnotationView.h"
#include "ui/LoginView.h"
#include "ui/OrderCancellation.h"

#include <QDir>
#include <QJsonArray>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

using Reader = std::function<QString(const QByteArray &key, const QByteArray &value)>;

std::optional<QJsonDocument> replyWith(const QByteArray &fixed, const QByteArray &key, const QByteArray &value)
{
    // The caller's fixed part must end in a comma when it is not empty. The value goes in as raw
    // JSON, so text rows arrive already quoted. For example, fixed "\"result\":1,", key orderID
    // and value [20001] give {"result":1,"orderID":[20001]}. An unparsable result still comes back
    // as an engaged optional holding a null document.
    return QJsonDocument::fromJson("{" + fixed + "\"" + key + "\":" + value + "}");
}

// The nearby-driver list as the transport hands it to the map and the list.
std::optional<QList<DriverInfo>> driversOf(const QByteArray &body)
{
    // A fresh server per call answers driverLocation.do with exactly this body, so each row sees
    // only its own reply.
    RecordingServer server;
    server.reply(QStringLiteral("driverLocation.do"), body);
    // The result and flag live in shared storage held by the callback, so a callback arriving
    // after the wait has given up still writes into live memory rather than this returned frame.
    auto result = std::make_shared<std::optional<QList<DriverInfo>>>();
    auto done = std::make_shared<QAtomicInt>(0);
    DriverAPI::sharedInstance().fetchDriverInfoAndPic_withHtml(
        [result, done](const std::optional<QList<DriverInfo>> &drivers) {
            *result = drivers;
            // The release store pairs with the acquire load in the wait below, so the list written
            // just before is seen by the waiting loop whatever thread runs the callback.
            done->storeRelease(1);
        },
        HtmlObject::newGenerateNearByDriversWithVer_tel_lat_lon_qty_stat_protocol(
            ClientVersion, TestFixtures::kTel, 30.0f, 120.0f, 6, 2, TestFixtures::kToken));
    // The wait keeps the event loop running for up to ten seconds. A timeout returns nullopt, the
    // same as a transport that delivered no list, so callers cannot tell the two apart.
    const bool answered = QTest::qWaitFor([&] { return done->loadAcquire() == 1; }, 10000);
    return answered ? *result : std::nullopt;
}

// The single key is wrapped into a one-driver list and the field is read back in the form the
// screen shows. The status goes through the annotation view's word, and numeric fields go through
// QString::number. For example, a level of 4.5 gives "4.5" and a latitude of 30.275 gives "30.275"
// at its default six significant digits.
QString driverField(const QByteArray &key, const QByteArray &value)
{
    const auto drivers = driversOf("[{\"" + key + "\":" + value + "}]");
    // No answer, or any count other than one driver, gives a text that no row expects, so the
    // comparison fails and shows why.
    if (!drivers || drivers->size() != 1)
        return QStringLiteral("(no driver)");
    const DriverInfo d = drivers->first();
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
    // A key missing from the table yields a null QString.
    return fields.value(key);
}

// The other keys are chosen so the key under test never appears twice in the object: result is
// read beside a token, protocol beside result 1, and every other key beside both.
QString signIn(const QByteArray &key, const QByteArray &value)
{
    // A sign-in counts only with a token, so every other key is read beside one.
    const QByteArray others = key == "result"     ? R"("protocol":"tok",)"
                              : key == "protocol" ? R"("result":1,)"
                                                  : R"("result":1,"protocol":"tok",)";
    // Only the outcome matters for the result key. For every other key, the matching field of the
    // reply is what gets compared.
    const LoginReply r = LoginReplies::readLoginReply(replyWith(others, key, value));
    if (key == "result")
        return r.outcome == LoginReply::Outcome::SignedIn ? QStringLiteral("signed in") : QStringLiteral("failed");
    const QHash<QByteArray, QString> fields{
        {"clientID", r.clientID}, {"name", r.name}, {"protocol", r.protocol}, {"sex", r.sex}, {"ver", r.ver}};
    return fields.value(key);
}

// Every key is read beside a result of 0. When the reader yields nothing, the row reads "failed"
// instead of a field.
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

// The value is bracketed so orderID becomes a one-element array beside result 1. The optional is
// dereferenced directly because replyWith always returns an engaged one.
QString booking(const QByteArray &key, const QByteArray &value)
{
    return DriverCenterViewController::joinedOrderIDs(replyWith("\"result\":1,", key, "[" + value + "]")->object());
}

// Each of the two keys is tested with the other held at its cancelled form. Result is read beside
// orderIDsStatus "2,2", and orderIDsStatus beside result 2.
QString cancellation(const QByteArray &key, const QByteArray &value)
{
    const QByteArray fixed = key == "result" ? "\"orderIDsStatus\":\"2,2\"," : "\"result\":2,";
    return OrderCancellation::message(OrderCancellation::read(replyWith(fixed, key, value)));
}

// The activation reply holds only the key under test, with nothing fixed beside it.
QString activation(const QByteArray &key, const QByteArray &value)
{
    return ServiceReplies::activationResultTitle(replyWith("", key, value));
}

// The order code is read beside a driverStatus of "2". The row's expected text therefore joins
// that status's words with the code.
QString currentOrder(const QByteArray &key, const QByteArray &value)
{
    const QByteArray fixed = key == "code" ? "\"driverStatus\":\"2\"," : "";
    return CustomCurrentView::statusText(replyWith(fixed, key, value)->object());
}

// The map is built once on first use. Its names are the reader column of the value rows, which the
// test checks before calling.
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

// ---- Whole replies ----------------------------------------------------------------

QJsonValue textOrNull(const QString &text)
{
    // A null QString becomes JSON null while an empty text stays "". This lets an expected file
    // tell a missing field from an empty one.
    return text.isNull() ? QJsonValue() : QJsonValue(text);
}

// What each screen takes out of a whole reply of its operation.
using WholeReader = std::function<QJsonValue(const QByteArray &body)>;

// Each key is an operation name and also the file-name prefix of its captured replies. The readers
// return what the screen takes out of a whole body, as JSON so it can be compared with the
// expected files.
const QHash<QString, WholeReader> &wholeReaders()
{
    // Unlike replyWith, a parse error here yields nullopt, so a spoiled or non-JSON body reaches
    // the readers as an absent document.
    static const auto doc = [](const QByteArray &body) -> std::optional<QJsonDocument> {
        QJsonParseError error;
        const QJsonDocument d = QJsonDocument::fromJson(body, &error);
        return error.error == QJsonParseError::NoError ? std::optional(d) : std::nullopt;
    };
    static const QHash<QString, WholeReader> all{
        {"captcha.do", [](const QByteArray &b) { return QJsonValue(LoginReplies::readCodeReply(doc(b))); }},
        {"login.do",
         [](const QByteArray &b) {
             const LoginReply r = LoginReplies::readLoginReply(doc(b));
             static const QHash<LoginReply::Outcome, QString> outcomes{
                 {LoginReply::Outcome::SignedIn, QStringLiteral("signed in")},
                 {LoginReply::Outcome::CodeExpired, QStringLiteral("code expired")},
                 {LoginReply::Outcome::CodeWrong, QStringLiteral("code wrong")},
                 {LoginReply::Outcome::Failed, QStringLiteral("failed")}};
             // Each text field passes through textOrNull, so a field the reply lacks reads as null
             // in the expected file.
             return QJsonValue(QJsonObject{{"outcome", outcomes.value(r.outcome)},
                                           {"clientID", textOrNull(r.clientID)},
                                           {"name", textOrNull(r.name)},
                                           {"protocol", textOrNull(r.protocol)},
                                           {"sex", textOrNull(r.sex)},
                                           {"ver", textOrNull(r.ver)}});
         }},
        {"accountQRCode.do",
         [](const QByteArray &b) { return textOrNull(LoginReplies::readPaymentCodeReply(doc(b))); }},
        {"clientInfo.do",
         [](const QByteArray &b) {
             const auto info = AccountReplies::clientInfo(doc(b));
             // A failed client-info read is JSON null, so its expected file holds [null].
             if (!info)
                 return QJsonValue();
             return QJsonValue(QJsonObject{{"name", textOrNull(info->name)},
                                           {"sex", textOrNull(info->sex)},
                                           {"clientID", textOrNull(info->clientID)}});
         }},
        {"saveNameInfo.do", [](const QByteArray &b) { return QJsonValue(AccountReplies::resultIsOne(doc(b))); }},
        {"IOSclient",
         [](const QByteArray &b) {
             const VersionFile file = VersionFile::fromReply(doc(b));
             // The version code and offer title bypass textOrNull. The code is always a number and
             // the title always a string, even when the reply lacks them.
             return QJsonValue(QJsonObject{{"verCode", file.verCode()},
                                           {"verName", textOrNull(file.verName())},
                                           {"offerTitle", file.offerTitle()}});
         }},
        {"submitOrder.do",
         [](const QByteArray &b) {
             // A document that is absent or not an object is read as an empty object rather than
             // rejected. A null joined text then reads as JSON null.
             const auto d = doc(b);
             return textOrNull(
                 DriverCenterViewController::joinedOrderIDs(d && d->isObject() ? d->object() : QJsonObject()));
         }},
        {"cancelOrders.do",
         [](const QByteArray &b) {
             // The reading is true only for the Cancelled outcome; every other outcome reads
             // false.
             return QJsonValue(OrderCancellation::read(doc(b)) == OrderCancellation::Outcome::Cancelled);
         }},
        {"checkInvitationCode.do",
         [](const QByteArray &b) { return QJsonValue(ServiceReplies::activationResultTitle(doc(b))); }},
        {"reservedOrderList.do",
         [](const QByteArray &b) {
             const auto d = doc(b);
             QJsonArray rows;
             // A document that is absent or not an array reads as an empty list. An element that
             // is not an object is read as an empty object.
             for (const QJsonValue &order : d && d->isArray() ? d->array() : QJsonArray())
                 rows.append(QJsonObject{{"status", CustomCurrentView::statusText(order.toObject())},
                                         {"accepted", CustomCurrentView::isAccepted(order.toObject())}});
             return QJsonValue(rows);
         }},
        {"driverLocation.do",
         [](const QByteArray &b) {
             // This runs the same transport path as the value rows, with a server answering this
             // body. No answer reads as JSON null.
             const auto drivers = driversOf(b);
             if (!drivers)
                 return QJsonValue();
             QJsonArray rows;
             // Floats are widened to double here, which is why sameReading compares numbers with a
             // tolerance. The status is kept as sent rather than turned into the screen's word.
             for (const DriverInfo &d : *drivers)
                 rows.append(QJsonObject{{"driverName", textOrNull(d.dDriverName())},
                                         {"driverStatus", textOrNull(d.dDriverStatus())},
                                         {"driverLevel", double(d.dDriverLevel())},
                                         {"drivingExper", textOrNull(d.dDriverExperience())},
                                         {"daijiaCount", d.dDriverCount()},
                                         {"distance", textOrNull(d.dDriverDistance())},
                                         {"driverLat", double(d.dDriverLat())},
                                         {"driverLon", double(d.dDriverLon())},
                                         {"driverBh", textOrNull(d.dDriverBh())}});
             return QJsonValue(rows);
         }},
    };
    return all;
}

// The operation a reply file belongs to: "login.do.texts.json" -> "login.do".
QString operationOf(const QString &fileName)
{
    // The dot after the name keeps a longer operation name from matching a shorter one. For
    // example, "IOSclient.types.json" gives "IOSclient". No match gives a null string, which the
    // captured-reply test rejects.
    for (const QString &op : wholeReaders().keys()) {
        if (fileName.startsWith(op + QLatin1Char('.')))
            return op;
    }
    return QString();
}

// Floats read from single precision and widened compare to a few decimals.
bool sameReading(const QJsonValue &a, const QJsonValue &b)
{
    // The tolerance is absolute. For example, 30.2741 stored as a float and widened differs from
    // 30.2741 by less than 1e-6, well inside it.
    if (a.isDouble() && b.isDouble())
        return qAbs(a.toDouble() - b.toDouble()) < 1e-4;
    // Arrays must match in length and then element by element, in order.
    if (a.isArray() && b.isArray()) {
        const QJsonArray x = a.toArray(), y = b.toArray();
        if (x.size() != y.size())
            return false;
        for (qsizetype i = 0; i < x.size(); ++i) {
            if (!sameReading(x.at(i), y.at(i)))
                return false;
        }
        return true;
    }
    if (a.isObject() && b.isObject()) {
        const QJsonObject x = a.toObject(), y = b.toObject();
        // QJsonObject lists its keys in sorted order, so the two key sets must be identical. A key
        // present with a null value still differs from an absent key.
        if (x.keys() != y.keys())
            return false;
        for (const QString &k : x.keys()) {
            if (!sameReading(x.value(k), y.value(k)))
                return false;
        }
        return true;
    }
    // All other values must match exactly. A number and a text holding the same digits differ, and
    // null equals only null.
    return a == b;
}

QByteArray shown(const QJsonValue &v)
{
    // A bare value or null cannot be a JSON document, so it is wrapped in a one-element array, the
    // same form the expected files use.
    return QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
}

} // namespace

// The class holds three tests. The first reads single values both as text and as number, the
// second reads captured whole replies against their expected readings, and the third records fresh
// replies on request.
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
        // The text form is wrapped in quotes and the number form goes in raw. Both must read to
        // the same string, and the row is named by reader and key.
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
            // These rows name themselves because several share a reader and key, and they allow
            // the text and number forms to read differently.
            QTest::newRow(row) << QString::fromLatin1(reader) << QByteArray(key) << ("\"" + QByteArray(text) + "\"")
                               << QByteArray(number) << fromText << fromNumber;
        };
        // For example, 1e20 sent as text is kept digit for digit, while the same value as a JSON
        // number reads as empty rather than as a rounded id.
        id("booking 1e20", "booking", "orderID", "100000000000000000000", "1e20", "100000000000000000000", "");
        id("booking 20001.7", "booking", "orderID", "20001.7", "20001.7", "20001.7", "");
        id("sign-in clientID 20001.7", "sign-in", "clientID", "20001.7", "20001.7", "20001.7", QString());
        id("client info clientID 1e20", "client info", "clientID", "1e20", "1e20", "1e20", QString());
        id("driver number 1e20", "nearby drivers", "driverBh", "1e20", "1e20", "1e20", QString());
        // Version numbers no build has: refused, read as missing.
        id("version number 1e300", "version file", "number", "1e300", "1e300", "新版本: 0.00", "新版本: 0.00");
        id("version number -1", "version file", "number", "-1", "-1", "新版本: 0.00", "新版本: 0.00");
        // The code 1e300 reads as 1 when sent as text but as 0 when sent as a number.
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
        // A misspelled reader name fails here instead of calling an empty std::function.
        QVERIFY(readers().contains(reader));
        // The same reader runs twice on one key, first with the quoted text and then with the raw
        // number.
        QCOMPARE(readers().value(reader)(key, asText), fromText);
        QCOMPARE(readers().value(reader)(key, asNumber), fromNumber);
    }

    // Every captured reply and its variants, read as the screens read them.
    void readsCapturedReplies_data()
    {
        QTest::addColumn<QString>("path");
        // The tests' source folder: built through ccache, this file's own path is relative.
        const QString dir = QStringLiteral(QT_TESTCASE_SOURCEDIR "/app/replies");
        // A failed check in a data function stops the data function, so no rows run against a
        // missing folder.
        QVERIFY(QFileInfo(dir).isDir());
        // Sorting by name keeps the row order the same from run to run.
        const QStringList files = QDir(dir).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
        QSet<QString> covered;
        for (const QString &name : files) {
            // Expected readings are not inputs. Every other .json file becomes a row, and its
            // operation is marked as covered.
            if (name.endsWith(QLatin1String(".expected.json")))
                continue;
            QTest::newRow(qPrintable(name)) << QDir(dir).filePath(name);
            covered.insert(operationOf(name));
        }
        // A reader without a captured reply would go untested without a word.
        for (const QString &op : wholeReaders().keys())
            QVERIFY2(covered.contains(op), qPrintable(op + QStringLiteral(" has no captured reply")));
    }
    void readsCapturedReplies()
    {
        QFETCH(QString, path);
        // The operation comes from the file name alone, so a variant is read by the same reader as
        // its plain reply.
        const QString op = operationOf(QFileInfo(path).fileName());
        QVERIFY2(!op.isEmpty(), "a reply file of no known operation");
        QFile reply(path);
        QVERIFY(reply.open(QIODevice::ReadOnly));
        QString expectedPath = path;
        // Only the final .json is replaced. For example, "login.do.texts.json" pairs with
        // "login.do.texts.expected.json".
        expectedPath.replace(QRegularExpression(QStringLiteral("\\.json$")), QStringLiteral(".expected.json"));
        QFile expectedFile(expectedPath);
        QVERIFY2(expectedFile.open(QIODevice::ReadOnly), qPrintable(expectedPath + QStringLiteral(" is missing")));
        // The reading sits in a one-element array, so that a bare value or null is a file too.
        const QJsonDocument expected = QJsonDocument::fromJson(expectedFile.readAll());
        // The expected file must be an array of exactly one reading.
        QVERIFY(expected.isArray() && expected.array().size() == 1);

        const QJsonValue read = wholeReaders().value(op)(reply.readAll());
        // On a mismatch, both readings are printed in compact form.
        QVERIFY2(sameReading(read, expected.array().first()),
                 qPrintable(QStringLiteral("read %1\nwant %2")
                                .arg(QString::fromUtf8(shown(read)),
                                     QString::fromUtf8(expected.toJson(QJsonDocument::Compact)))));
    }

    // Takes each operation's reply afresh from the stand-in into $VEROLT_RECORD_REPLIES;
    // skipped unless that names a folder.
    void recordReplies()
    {
        // Without this folder, nothing is contacted and nothing is written.
        const QString dir = qEnvironmentVariable("VEROLT_RECORD_REPLIES");
        if (dir.isEmpty())
            QSKIP("set VEROLT_RECORD_REPLIES to the replies folder to record");
        TestWorld world(TestWorld::StandIn);
        StandInFixture &standIn = world.standIn();
        QVERIFY(world.isReady());
        const QString tel = TestFixtures::kTel;
        // The request is synchronous with a five-second limit. A failed request gives a null
        // document, which keep refuses.
        auto get = [](const QString &url) {
            const auto body = UrlSession::sharedSession().sendSynchronousRequest(QUrl(url), 5000);
            return body ? QJsonDocument::fromJson(*body) : QJsonDocument();
        };
        // Each operation overwrites its own <operation>.json. A failed check returns only from
        // this lambda, so later operations are still recorded after one fails.
        auto keep = [&](const QString &op, const QJsonDocument &reply) {
            QFile f(QDir(dir).filePath(op + QStringLiteral(".json")));
            QVERIFY(!reply.isNull());
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // Addresses the stand-in gives name the client's own server, not this run's port.
            QByteArray text = reply.toJson(QJsonDocument::Indented);
            // The run's own port is swapped for the port of ServerBaseURL, so the files do not
            // change with each run's port.
            text.replace("127.0.0.1:" + QByteArray::number(standIn.port()),
                         "127.0.0.1:" + QByteArray::number(QUrl(ServerBaseURL).port()));
            f.write(text);
        };
        keep("captcha.do", get(HtmlObject::newGenerateLoginCodeWithTel(tel)));
        const QJsonDocument login = get(HtmlObject::newGenerateLoginWithTel_captcha(tel, standIn.smsCode(tel)));
        keep("login.do", login);
        // The token from the sign-in reply authorises every later request.
        const QString token = login.object().value(QStringLiteral("protocol")).toString();
        const float ver = ClientVersion;
        // This request alone sends version 0 rather than ClientVersion.
        keep("accountQRCode.do", get(HtmlObject::newGenerateAccountCodeWithVer_tel_protocol(0.0f, tel, token)));
        keep("clientInfo.do", get(HtmlObject::newGenerateUserInfoWithTel_ver_protocol(tel, ver, token)));
        keep("saveNameInfo.do", get(HtmlObject::newGenerateSaveUserNameWithVer_tel_name_protocol(
                                    ver, tel, QStringLiteral("张三"), token)));
        keep("IOSclient", get(HtmlObject::newGenerateUpdateWithVer(ver)));
        // The driver search must return at least one driver, since the first one's number is used
        // to book.
        const QJsonDocument drivers = get(HtmlObject::newGenerateNearByDriversWithVer_tel_lat_lon_qty_stat_protocol(
            ver, tel, 30.2741f, 120.1551f, 2, 2, token));
        keep("driverLocation.do", drivers);
        const QString driverBh = drivers.array().first().toObject().value(QStringLiteral("driverBh")).toString();
        const QJsonDocument booking =
            get(HtmlObject::newGenerateOneKeyPointDriverWithVer_tel_clientid_startAddr_lat_lon_acc_driverBh_protocol(
                ver, tel, login.object().value(QStringLiteral("clientID")).toString(), QStringLiteral("西湖区文三路"),
                30.2741f, 120.1551f, 30, driverBh, token));
        // The booking's joined order ids feed the cancellation below, so the booking must come
        // first.
        keep("submitOrder.do", booking);
        const QString orderIDs = DriverCenterViewController::joinedOrderIDs(booking.object());
        // The current-order list is taken before the cancellation, so it still holds the booked
        // order.
        keep("reservedOrderList.do", get(HtmlObject::newGenerateCurrentOrderWithVer_tel_protocol(ver, tel, token)));
        keep("cancelOrders.do",
             get(HtmlObject::newGenerateCancelOrderWithVer_orderIDs_tel_protocol(ver, orderIDs, tel, token)));
        // The invitation code is checked last and depends on nothing before it except the token.
        keep("checkInvitationCode.do", get(HtmlObject::newGenerateActivityInvitationCodeWithVer_tel_code_protocol(
                                           ver, tel, QStringLiteral("K7Q2"), token)));
    }
};

// QTEST_MAIN runs the slots in declaration order, so the recording test comes last.
QTEST_MAIN(TestReplyValues)
#include "tst_ReplyValues.moc"
