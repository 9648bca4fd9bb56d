// The transport against a real HTTP server on loopback: what each kind of reply gives,
// that every completion runs once and off the main thread, and the nearby-driver list
// with its photos.
#include "config/Settings.h"
#include "core/ClosedPort.h"
#include "core/LogCapture.h"
#include "core/LoopbackHttpServer.h"
#include "core/TestFixtures.h"
#include "core/TestImages.h"
#include "net/DriverAPI.h"
#include "net/HTTPClient.h"
#include "net/HtmlObject.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/ImageCache.h"
#include "platform/foundation/SystemLog.h"
#include "platform/foundation/UrlSession.h"

#include <QBuffer>
#include <QMutex>
#include <QtTest>
#include <memory>

namespace {

// What one request's completion saw.
template <typename T>
struct Outcome
{
    // Guards the fields below: completions write them on workers while QTRY polls them from the
    // test thread.
    QMutex mutex;
    int calls = 0;
    // Starts false and is ORed on each call, so a single call on the main thread sets it for good.
    bool onMainThread = false;
    // Starts true and is ANDed on each call, so it stays true only if every call ran on a
    // UrlSession worker.
    bool onWorker = true;
    // Holds the last value handed over; with exactly one call it is the only one.
    T value;

    // Read under the lock because the polling macros call this while a worker may still be
    // writing.
    int callCount()
    {
        QMutexLocker lock(&mutex);
        return calls;
    }
};

using JsonOutcome = Outcome<std::optional<QJsonDocument>>;
using DriversOutcome = Outcome<std::optional<QList<DriverInfo>>>;

// The completion holds a copy of the shared_ptr, so the Outcome outlives the slot's locals if a
// completion fires late.
template <typename T>
auto recorder(const std::shared_ptr<Outcome<T>> &outcome)
{
    return [outcome](const T &value) {
        QMutexLocker lock(&outcome->mutex);
        ++outcome->calls;
        outcome->onMainThread = outcome->onMainThread || QThread::currentThread() == qApp->thread();
        outcome->onWorker = outcome->onWorker && UrlSession::sharedSession().isWorkerThread();
        outcome->value = value;
    };
}

// Tests read a pixel back from the decoded photo to tell which image a driver received.
QByteArray pngOf(const QColor &colour, int size = 8)
{
    return TestImages::png(colour, QSize(size, size));
}

// Builds one driver as the nearby reply carries it: numbers are strings except driverLon, which is
// a JSON number. A null photo leaves driverPhotoUrl out entirely.
QByteArray driverJson(const QString &photo, const QString &bh)
{
    QJsonObject o{{"driverBh", bh},         {"driverName", "李四"}, {"driverStatus", "1"}, {"driverLevel", "8.5"},
                  {"drivingExper", "5年"},  {"daijiaCount", "120"}, {"distance", "350米"}, {"driverTel", "13800000001"},
                  {"driverLat", "30.2751"}, {"driverLon", 120.156}};
    if (!photo.isNull())
        o.insert("driverPhotoUrl", photo);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// The list request resolves to this path, so routes set here answer it.
const QString kNearbyPath = QStringLiteral("/velmarn/clientMobileService/driverLocation.do");

QString nearbyUrl()
{
    return HtmlObject::newGenerateNearByDriversWithVer_tel_lat_lon_qty_stat_protocol(
        ClientVersion, TestFixtures::kTel, 30.2741f, 120.1551f, 6, 2, QStringLiteral("tok"));
}

} // namespace

class TestHTTPClient : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // A new server for each slot, so routes and request counts never carry over between slots.
        m_server = std::make_unique<LoopbackHttpServer>();
        m_seen.clear();
        // Every address the app builds, the photos' included, is answered by our server;
        // the interceptor keeps what was asked for before the redirect.
        UrlSession::sharedSession().setInterceptorForTesting([this](const QUrl &url) {
            {
                QMutexLocker lock(&m_seenMutex);
                // Recorded before the redirect, so m_seen holds the addresses the app built rather
                // than the loopback ones.
                m_seen << url;
            }
            // Lets the one closed port be reached as built, so the connection is really refused.
            if (m_refusedPort > 0 && url.port() == m_refusedPort)
                return InterceptedReply::passThrough();
            // Every other address, photo hosts included, goes to the loopback server.
            return InterceptedReply::redirect(m_server->rebased(url));
        });
        // Undoes what slots set. As used below, the first number is the request timeout and the
        // second the photo timeout, both in ms.
        HTTPClient::setTimeoutsForTesting(0, 0);
        // Cleared so photo request counts in each slot start from an empty cache.
        ImageCache::shared().clearForTesting();
    }

    void cleanup()
    {
        UrlSession::sharedSession().setInterceptorForTesting(nullptr);
        HTTPClient::setTimeoutsForTesting(0, 0);
        m_server.reset();
    }

    void replies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        // The expected compact JSON has object keys in sorted order, as QJsonObject keeps them;
        // "name" therefore comes before "result".
        QTest::addColumn<QByteArray>("decoded"); // empty: no reply
        QTest::newRow("object") << QByteArray(R"({"result":1,"name":"张三"})") << 200
                                << QByteArray(R"({"name":"张三","result":1})");
        QTest::newRow("array") << QByteArray(R"([{"orderID":"20001"},2])") << 200
                               << QByteArray(R"([{"orderID":"20001"},2])");
        QTest::newRow("empty array") << QByteArray("[]") << 200 << QByteArray("[]");
        // A 500 status is still decoded and handed on.
        QTest::newRow("HTTP 500 with a JSON body")
            << QByteArray(R"({"result":0})") << 500 << QByteArray(R"({"result":0})");
        QTest::newRow("not JSON") << QByteArray("<html>busy</html>") << 200 << QByteArray();
        // Top-level scalars and empty bodies are not JSON documents, so the completion gets no
        // value.
        QTest::newRow("scalar number") << QByteArray("42") << 200 << QByteArray();
        QTest::newRow("scalar text") << QByteArray("\"ok\"") << 200 << QByteArray();
        QTest::newRow("empty body") << QByteArray() << 200 << QByteArray();
        QTest::newRow("404 without body") << QByteArray() << 404 << QByteArray();
    }

    // Both kinds hand on whatever decodes, whatever the status; neither checks the shape.
    void replies()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QByteArray, decoded);
        m_server->setRoute(QStringLiteral("/velmarn/clientMobileService/reservedOrderList.do"), body, status);
        const QString url =
            HtmlObject::newGenerateCurrentOrderWithVer_tel_protocol(ClientVersion, "13800000000", "tok");

        auto dictionary = std::make_shared<JsonOutcome>();
        auto array = std::make_shared<JsonOutcome>();
        // Both kinds request the same address at once, and the route answers each.
        DriverAPI::sharedInstance().fetchDataWithDictionary_withHtml(recorder(dictionary), url);
        DriverAPI::sharedInstance().fetchDataWithArray_withHtml(recorder(array), url);
        QTRY_COMPARE(dictionary->callCount(), 1);
        QTRY_COMPARE(array->callCount(), 1);
        // The pause gives a second, unwanted call time to show up before the counts are checked.
        QTest::qWait(50);

        for (const auto &outcome : {dictionary, array}) {
            QCOMPARE(outcome->callCount(), 1);
            QVERIFY(!outcome->onMainThread);
            QVERIFY(outcome->onWorker);
            // An empty expected value means the completion must get nothing.
            QCOMPARE(outcome->value.has_value(), !decoded.isEmpty());
            if (!decoded.isEmpty())
                QCOMPARE(outcome->value->toJson(QJsonDocument::Compact), decoded);
        }
    }

    void connectionRefusedGivesNoReply()
    {
        // A loopback port nothing listens on; the interceptor lets it through unredirected.
        m_refusedPort = closedLoopbackPort();
        auto outcome = std::make_shared<JsonOutcome>();
        auto drivers = std::make_shared<DriversOutcome>();
        const QString url =
            QStringLiteral("http://127.0.0.1:%1/velmarn/clientMobileService/x.do?a=1").arg(m_refusedPort);
        DriverAPI::sharedInstance().fetchDataWithDictionary_withHtml(recorder(outcome), url);
        // The driver list must also come back empty-handed, as an absent value and not an empty
        // list.
        DriverAPI::sharedInstance().fetchDriverInfoAndPic_withHtml(recorder(drivers), url);
        QTRY_COMPARE(outcome->callCount(), 1);
        QTRY_COMPARE(drivers->callCount(), 1);
        QTest::qWait(50);
        QCOMPARE(outcome->callCount(), 1);
        QVERIFY(!outcome->value.has_value());
        QVERIFY(!outcome->onMainThread);
        QVERIFY(!drivers->value.has_value());
        // Cleared so later slots redirect every port again.
        m_refusedPort = 0;
    }

    void connectionClosedWithoutAnswerGivesNoReply()
    {
        LoopbackHttpServer::Route close;
        // The server drops the connection without writing any reply.
        close.action = LoopbackHttpServer::Route::Action::Close;
        m_server->setDefaultRoute(close);
        auto outcome = std::make_shared<JsonOutcome>();
        DriverAPI::sharedInstance().fetchDataWithArray_withHtml(recorder(outcome), ServerBaseURL + "closed.do");
        QTRY_COMPARE(outcome->callCount(), 1);
        QVERIFY(!outcome->value.has_value());
    }

    void timeOutGivesNoReplyOnce()
    {
        // Request timeout of 300 ms against a route that never answers.
        HTTPClient::setTimeoutsForTesting(300, 0);
        LoopbackHttpServer::Route hang;
        hang.action = LoopbackHttpServer::Route::Action::Hang;
        m_server->setDefaultRoute(hang);
        auto outcome = std::make_shared<JsonOutcome>();
        auto drivers = std::make_shared<DriversOutcome>();
        DriverAPI::sharedInstance().fetchDataWithDictionary_withHtml(recorder(outcome), ServerBaseURL + "hang.do");
        DriverAPI::sharedInstance().fetchDriverInfoAndPic_withHtml(recorder(drivers), ServerBaseURL + "hang.do");
        // The 10 s allowance is far above the 300 ms timeout.
        QTRY_COMPARE_WITH_TIMEOUT(outcome->callCount(), 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(drivers->callCount(), 1, 10000);
        // Catches a second completion that a late reply or timer could trigger.
        QTest::qWait(100);
        QCOMPARE(outcome->callCount(), 1);
        QVERIFY(!outcome->value.has_value());
        QVERIFY(!outcome->onMainThread);
        QCOMPARE(drivers->callCount(), 1);
        QVERIFY(!drivers->value.has_value());
    }

    // The query reaches the server byte for byte as the builder wrote it.
    void queryGoesOutAsBuilt()
    {
        m_server->setDefaultRoute({"{}", 200});
        const QString url = HtmlObject::newGenerateSubmitOpinionWithVer_name_tel_content_protocol(
            ClientVersion, QString(), "13800000000", QStringLiteral("好 & 快=1+1%"), "a+b");
        auto outcome = std::make_shared<JsonOutcome>();
        DriverAPI::sharedInstance().fetchDataWithDictionary_withHtml(recorder(outcome), url);
        QTRY_COMPARE(outcome->callCount(), 1);
        QCOMPARE(m_server->requests().size(), 1);
        const QByteArray target = m_server->requests().first().target;
        // mid() from "/velmarn/" drops scheme and host, leaving exactly the request target.
        QCOMPARE(QString::fromLatin1(target), url.mid(url.indexOf("/velmarn/")));
        QCOMPARE(m_server->requests().first().method, QByteArray("GET"));
    }

    void dictionaryKindLogsItsUrlExceptThePaymentPassword()
    {
        LogCapture log;
        m_server->setDefaultRoute({"{}", 200});
        const QString password = HtmlObject::newGenerateSavePasswordWithVer_tel_password_protocol(
            ClientVersion, "13800000000", "123456", "tok");
        const QString count =
            HtmlObject::newGenerateCurrentOrderCountWithVer_tel_protocol(ClientVersion, "13800000000", "tok");
        auto a = std::make_shared<JsonOutcome>();
        auto b = std::make_shared<JsonOutcome>();
        auto c = std::make_shared<JsonOutcome>();
        // The password address goes through the dictionary kind. The count address goes through
        // both the dictionary and the array kind.
        DriverAPI::sharedInstance().fetchDataWithDictionary_withHtml(recorder(a), password);
        DriverAPI::sharedInstance().fetchDataWithDictionary_withHtml(recorder(b), count);
        DriverAPI::sharedInstance().fetchDataWithArray_withHtml(recorder(c), count);
        QTRY_VERIFY(a->callCount() == 1 && b->callCount() == 1 && c->callCount() == 1);
        const QStringList lines = log.lines();

        // The password request did reach the server even though nothing about it was logged.
        QCOMPARE(m_server->requestCount(QStringLiteral("/velmarn/clientMobileService/savePasswordInfo.do")), 1);
        // Exactly one line: the dictionary kind's count address, prefixed "ahtml:" and passed
        // through SystemLog::mask. The array kind logs nothing.
        QCOMPARE(lines, QStringList{SystemLog::mask(QStringLiteral("ahtml:") + count)});
        for (const QString &line : lines)
            QVERIFY(!line.contains(QLatin1String("savePasswordInfo")) && !line.contains(QLatin1String("123456")));
    }

    void photoAddress_data()
    {
        QTest::addColumn<QString>("photo");
        QTest::addColumn<QByteArray>("fetched");
        // Relative paths are appended to ImageBaseURL.
        const QByteArray base = ImageBaseURL.toUtf8();
        QTest::newRow("relative") << "upload/a.jpg" << base + "upload/a.jpg";
        QTest::newRow("absolute") << "http://photos.test/b.jpg" << QByteArray("http://photos.test/b.jpg");
        // QUrl lowercases the scheme and host when encoding, while the path keeps its case, as in
        // "C.jpg".
        QTest::newRow("absolute, upper case") << "HTTP://photos.test/C.jpg" << QByteArray("http://photos.test/C.jpg");
        QTest::newRow("absolute, https") << "https://photos.test/d.jpg" << QByteArray("https://photos.test/d.jpg");
        QTest::newRow("absolute, mixed case https")
            << "HttPs://photos.test/e.jpg" << QByteArray("https://photos.test/e.jpg");
        // toEncoded writes non-ASCII as percent-escaped UTF-8: 张三 becomes %E5%BC%A0%E4%B8%89.
        QTest::newRow("Chinese file name") << "upload/张三.jpg" << base + "upload/%E5%BC%A0%E4%B8%89.jpg";
        QTest::newRow("blank in the name") << "upload/a b.jpg" << base + "upload/a%20b.jpg";
        QTest::newRow("query kept") << "get.do?id=7&s=1" << base + "get.do?id=7&s=1";
        // A null path turns into the literal text "(null)" after the base.
        QTest::newRow("absent") << QString() << base + "(null)";
        QTest::newRow("scheme without slashes is relative") << "http:x.jpg" << base + "http:x.jpg";
    }

    void photoAddress()
    {
        QFETCH(QString, photo);
        QFETCH(QByteArray, fetched);
        QCOMPARE(HTTPClient::photoURLForPath(photo).toEncoded(), fetched);
    }

    void driverListReadsFieldsAndPhotos()
    {
        const QByteArray red = pngOf(Qt::red);
        const QByteArray blue = pngOf(Qt::blue);
        // D2 and D3 name an absolute host; the interceptor sends /abs/b.jpg to this server.
        m_server->setRoute("/upload/a.jpg", {red, 200, "image/png"});
        m_server->setRoute("/abs/b.jpg", {blue, 200, "image/png"});
        m_server->setRoute("/upload/%E5%BC%A0%E4%B8%89.jpg", {red, 200, "image/png"});
        // Served with status 200 but not decodable as an image, so the driver gets the fallback
        // picture.
        m_server->setRoute("/upload/not-an-image.jpg", {"<html/>", 200, "text/html"});
        // No route for upload/missing.jpg: 404.
        const QByteArray reply =
            "[" + driverJson("upload/a.jpg", "D1") + "," + driverJson("http://photos.test/abs/b.jpg", "D2") + ","
            + driverJson("HTTP://photos.test/abs/b.jpg", "D3") + "," + driverJson("upload/张三.jpg", "D4") + ","
            + driverJson("upload/missing.jpg", "D5") + "," + driverJson("upload/not-an-image.jpg", "D6") + ","
            + R"({"driverBh":"D7","driverName":null,"daijiaCount":12,"driverLevel":"4.5","driverLat":"abc"},)"
            + R"(1,"x",null,[],)" + R"({"driverBh":"D8","daijiaCount":"abc","driverPhotoUrl":"upload/a.jpg"}])";
        m_server->setRoute(kNearbyPath, reply);

        auto drivers = std::make_shared<DriversOutcome>();
        DriverAPI::sharedInstance().fetchDriverInfoAndPic_withHtml(recorder(drivers), nearbyUrl());
        // 15 s leaves room for every photo fetch to finish before the single list completion.
        QTRY_COMPARE_WITH_TIMEOUT(drivers->callCount(), 1, 15000);
        QTest::qWait(50);
        QCOMPARE(drivers->callCount(), 1);
        QVERIFY(!drivers->onMainThread);
        QVERIFY(drivers->value.has_value());
        const QList<DriverInfo> list = *drivers->value;

        QStringList numbers;
        for (const DriverInfo &d : list)
            numbers << d.dDriverBh();
        // Only objects become drivers, kept in reply order; the four non-objects are dropped.
        QCOMPARE(numbers, (QStringList{"D1", "D2", "D3", "D4", "D5", "D6", "D7", "D8"}));

        const DriverInfo &first = list.at(0);
        QCOMPARE(first.dDriverName(), QStringLiteral("李四"));
        QCOMPARE(first.dDriverStatus(), QStringLiteral("1"));
        // String fields such as "8.5" convert to floats, and driverLon, given as a JSON number, is
        // read as well.
        QCOMPARE(first.dDriverLevel(), 8.5f);
        QCOMPARE(first.dDriverExperience(), QStringLiteral("5年"));
        QCOMPARE(first.dDriverCount(), 120);
        QCOMPARE(first.dDriverDistance(), QStringLiteral("350米"));
        QCOMPARE(first.dDriverTel(), QStringLiteral("13800000001"));
        QCOMPARE(first.dDriverLat(), 30.2751f);
        QCOMPARE(first.dDriverLon(), 120.156f);

        const QImage fallback = Bundle::imageNamed(QStringLiteral("driver_default.png"));
        QVERIFY(!fallback.isNull());
        // Pixel (2,2) lies inside the 8x8 images served here.
        auto colourOf = [](const DriverInfo &d) { return d.dDriverPic().pixelColor(2, 2); };
        QCOMPARE(colourOf(list.at(0)), QColor(Qt::red));
        QCOMPARE(colourOf(list.at(1)), QColor(Qt::blue));
        QCOMPARE(colourOf(list.at(2)), QColor(Qt::blue)); // upper-case scheme counts as absolute
        QCOMPARE(colourOf(list.at(3)), QColor(Qt::red));  // Chinese name arrived escaped
        QCOMPARE(list.at(4).dDriverPic(), fallback);      // 404
        QCOMPARE(list.at(5).dDriverPic(), fallback);      // not an image
        QCOMPARE(list.at(6).dDriverPic(), fallback);      // no address: ImageBaseURL + "(null)"

        const DriverInfo &sparse = list.at(6);
        QVERIFY(sparse.dDriverName().isNull());
        QVERIFY(sparse.dDriverStatus().isNull());
        // The count is read from a JSON number as from a string, and latitude "abc" reads as 0.
        QCOMPARE(sparse.dDriverCount(), 12);
        QCOMPARE(sparse.dDriverLevel(), 4.5f);
        QCOMPARE(sparse.dDriverLat(), 0.0f);
        // A count of "abc" reads as 0.
        QCOMPARE(list.at(7).dDriverCount(), 0);

        // The absolute addresses were asked for themselves, the relative ones under ImageBaseURL.
        QMutexLocker lock(&m_seenMutex);
        QVERIFY(m_seen.contains(QUrl("http://photos.test/abs/b.jpg")));
        QVERIFY(m_seen.contains(QUrl(ImageBaseURL + "upload/a.jpg")));
        QVERIFY(m_seen.contains(QUrl(ImageBaseURL + "(null)")));
        // The escaped Chinese path was asked for exactly once, by D4.
        QCOMPARE(m_server->requestCount("/upload/%E5%BC%A0%E4%B8%89.jpg"), 1);
    }

    void driverListOfOtherReplies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("empty array") << QByteArray("[]");
        QTest::newRow("object") << QByteArray(R"({"result":0})");
        // Unlike a failed connection, a reply that is not JSON still gives a value: an empty list.
        QTest::newRow("not JSON") << QByteArray("busy");
        QTest::newRow("only non-objects") << QByteArray(R"([1,"a",null,true])");
    }

    void driverListOfOtherReplies()
    {
        QFETCH(QByteArray, body);
        m_server->setRoute(kNearbyPath, body);
        auto drivers = std::make_shared<DriversOutcome>();
        DriverAPI::sharedInstance().fetchDriverInfoAndPic_withHtml(recorder(drivers), nearbyUrl());
        QTRY_COMPARE(drivers->callCount(), 1);
        QTest::qWait(50);
        QCOMPARE(drivers->callCount(), 1);
        QVERIFY(drivers->value.has_value());
        QVERIFY(drivers->value->isEmpty());
        // Only the list request reached the server, so no photo was asked for.
        QCOMPARE(m_server->requestCount(), 1); // no photo asked for
    }

    // Six photos that never answer are all asked for at once. Fetched one after the
    // other, the second would only go out after the first had waited out its 30 s.
    void slowPhotosAreFetchedTogether()
    {
        // A 30 s photo timeout is longer than the 15 s wait below. All seven requests can only
        // arrive in time if the photos go out together.
        HTTPClient::setTimeoutsForTesting(0, 30000);
        LoopbackHttpServer::Route hang;
        hang.action = LoopbackHttpServer::Route::Action::Hang;
        m_server->setDefaultRoute(hang);
        QByteArray reply = "[";
        for (int i = 0; i < 6; ++i)
            reply += (i ? "," : "") + driverJson(QStringLiteral("slow/%1.jpg").arg(i), QStringLiteral("S%1").arg(i));
        reply += "]";
        m_server->setRoute(kNearbyPath, reply);

        auto drivers = std::make_shared<DriversOutcome>();
        DriverAPI::sharedInstance().fetchDriverInfoAndPic_withHtml(recorder(drivers), nearbyUrl());
        // Seven means the list request plus all six photos outstanding at the same moment.
        QVERIFY(m_server->waitForRequestCount(7, 15000));
        QCOMPARE(m_server->requestCount(), 7);
        // The list is not delivered while any photo is still pending.
        QCOMPARE(drivers->callCount(), 0);

        // Closing the server fails the six photos; the list comes once, in reply order.
        m_server.reset();
        QTRY_COMPARE_WITH_TIMEOUT(drivers->callCount(), 1, 15000);
        QVERIFY(drivers->value.has_value());
        QCOMPARE(drivers->value->size(), 6);
        const QImage fallback = Bundle::imageNamed(QStringLiteral("driver_default.png"));
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(drivers->value->at(i).dDriverBh(), QStringLiteral("S%1").arg(i));
            QCOMPARE(drivers->value->at(i).dDriverPic(), fallback);
        }
    }

    // Ten refreshes of drivers who share photos: each address is fetched once.
    void aPhotoIsFetchedOncePerAddress()
    {
        m_server->setRoute("/upload/a.jpg", {pngOf(Qt::red), 200, "image/png"});
        m_server->setRoute("/upload/b.jpg", {pngOf(Qt::blue), 200, "image/png"});
        m_server->setRoute(kNearbyPath, "[" + driverJson("upload/a.jpg", "A") + "," + driverJson("upload/b.jpg", "B")
                                            + "," + driverJson("upload/a.jpg", "C") + "]");
        // A and C share a.jpg. Across ten refreshes the cache, cleared only in init, serves every
        // repeat.
        for (int i = 0; i < 10; ++i) {
            auto drivers = std::make_shared<DriversOutcome>();
            DriverAPI::sharedInstance().fetchDriverInfoAndPic_withHtml(recorder(drivers), nearbyUrl());
            QTRY_COMPARE_WITH_TIMEOUT(drivers->callCount(), 1, 10000);
            QCOMPARE(drivers->value->size(), 3);
            QCOMPARE(drivers->value->at(1).dDriverPic().pixelColor(1, 1), QColor(Qt::blue));
            QCOMPARE(drivers->value->at(2).dDriverPic().pixelColor(1, 1), QColor(Qt::red));
        }
        // One request per address over all thirty driver entries.
        QCOMPARE(m_server->requestCount("/upload/a.jpg"), 1);
        QCOMPARE(m_server->requestCount("/upload/b.jpg"), 1);
    }

    // A reply of far more drivers than a map shows asks for the first photos only.
    void aHugeReplyAsksForTheFirstPhotosOnly()
    {
        LoopbackHttpServer::Route photo{pngOf(Qt::red), 200, "image/png"};
        m_server->setDefaultRoute(photo);
        // Four times as many drivers as photos fetched, each with its own address.
        const int count = HTTPClient::PhotosPerReply * 4;
        QByteArray reply = "[";
        for (int i = 0; i < count; ++i)
            reply += (i ? "," : "") + driverJson(QStringLiteral("many/%1.jpg").arg(i), QStringLiteral("M%1").arg(i));
        m_server->setRoute(kNearbyPath, reply + "]");
        auto drivers = std::make_shared<DriversOutcome>();
        DriverAPI::sharedInstance().fetchDriverInfoAndPic_withHtml(recorder(drivers), nearbyUrl());
        QTRY_COMPARE_WITH_TIMEOUT(drivers->callCount(), 1, 15000);
        QCOMPARE(drivers->value->size(), count);
        // The list plus PhotosPerReply photos. Later drivers, the last among them, get the default
        // picture without a request.
        QCOMPARE(m_server->requestCount(), 1 + HTTPClient::PhotosPerReply);
        QCOMPARE(drivers->value->first().dDriverPic().pixelColor(1, 1), QColor(Qt::red));
        QCOMPARE(drivers->value->last().dDriverPic(), Bundle::imageNamed(QStringLiteral("driver_default.png")));
    }

    void photoTimeOutGivesTheDefaultPicture()
    {
        // A 300 ms photo timeout: x.jpg hangs and falls back, while y.jpg still arrives.
        HTTPClient::setTimeoutsForTesting(0, 300);
        LoopbackHttpServer::Route hang;
        hang.action = LoopbackHttpServer::Route::Action::Hang;
        m_server->setRoute("/slow/x.jpg", hang);
        m_server->setRoute("/fast/y.jpg", {pngOf(Qt::red), 200, "image/png"});
        m_server->setRoute(kNearbyPath,
                           "[" + driverJson("slow/x.jpg", "A") + "," + driverJson("fast/y.jpg", "B") + "]");
        auto drivers = std::make_shared<DriversOutcome>();
        DriverAPI::sharedInstance().fetchDriverInfoAndPic_withHtml(recorder(drivers), nearbyUrl());
        QTRY_COMPARE_WITH_TIMEOUT(drivers->callCount(), 1, 10000);
        QCOMPARE(drivers->value->size(), 2);
        QCOMPARE(drivers->value->at(0).dDriverPic(), Bundle::imageNamed(QStringLiteral("driver_default.png")));
        QCOMPARE(drivers->value->at(1).dDriverPic().pixelColor(1, 1), QColor(Qt::red));
    }

private:
    // The server is recreated in init and destroyed in cleanup and in
    // slowPhotosAreFetchedTogether.
    std::unique_ptr<LoopbackHttpServer> m_server;
    QMutex m_seenMutex;
    // Touched only under m_seenMutex, by the interceptor and by driverListReadsFieldsAndPhotos.
    QList<QUrl> m_seen;
    // 0 means no port is let through by the interceptor.
    int m_refusedPort = 0;
};

QTEST_MAIN(TestHTTPClient)
#include "tst_HTTPClient.moc"
