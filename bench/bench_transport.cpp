// Time from sending a nearby-driver request to the decoded list with all 200 photos,
// through DriverAPI, against the same work done with a bare QNetworkAccessManager and
// QJsonDocument. Both talk to one loopback server; the median of repeated runs is
// compared (target: DriverAPI no slower than 1.2 times the bare path).
#include "core/LoopbackHttpServer.h"
#include "net/DriverAPI.h"
#include "platform/foundation/Json.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPainter>
#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <vector>

namespace {

// The count of list entries and photo routes; timeDriverApi compares the decoded count against it.
constexpr int kDrivers = 200;
// With 9 runs, median takes index 4 of the sorted times, the exact middle.
constexpr int kRuns = 9;

// The fill hue depends on i: it steps 37 degrees per driver modulo 360, so i = 10 gives hue 10.
// Each photo therefore has its own bytes to decode.
QByteArray portraitPng(int i)
{
    QImage image(60, 60, QImage::Format_ARGB32);
    image.fill(QColor::fromHsv((i * 37) % 360, 120, 220));
    QPainter p(&image);
    p.setBrush(Qt::darkGray);
    p.drawEllipse(18, 10, 24, 24);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Every field is sent as a string, numbers included, and both paths parse the numbers from that
// text. For i = 7 the entry has driverBh "D0007", driverTel "13800000007", distance "149米" and
// status "1". The photo URL points at this server's own route, so each photo costs one more
// loopback request.
QByteArray nearbyReply(const LoopbackHttpServer &server)
{
    QJsonArray drivers;
    for (int i = 0; i < kDrivers; ++i) {
        drivers.append(QJsonObject{
            {"driverBh", QStringLiteral("D%1").arg(i, 4, 10, QLatin1Char('0'))},
            {"driverName", QStringLiteral("司机%1").arg(i)},
            {"driverStatus", i % 3 ? "1" : "2"},
            {"driverLevel", QString::number(5 + i % 6)},
            {"drivingExper", QStringLiteral("%1年").arg(1 + i % 20)},
            {"daijiaCount", QString::number(10 * i)},
            {"distance", QStringLiteral("%1米").arg(100 + i * 7)},
            {"driverTel", QStringLiteral("138%1").arg(i, 8, 10, QLatin1Char('0'))},
            {"driverLat", QString::number(30.27 + i * 0.0001, 'f', 6)},
            {"driverLon", QString::number(120.15 + i * 0.0001, 'f', 6)},
            {"driverPhotoUrl", server.url(QStringLiteral("/photos/%1.png").arg(i)).toString()},
        });
    }
    return QJsonDocument(drivers).toJson(QJsonDocument::Compact);
}

// Through the app's own transport; the completion comes on the session's worker.
double timeDriverApi(const QString &url)
{
    // The main thread blocks on this condition variable rather than running an event loop. The
    // callback captures these locals by reference, which holds only because the function does not
    // return before done is set.
    std::mutex mutex;
    std::condition_variable ready;
    bool done = false;
    int count = 0;
    QElapsedTimer timer;
    timer.start();
    DriverAPI::sharedInstance().fetchDriverInfoAndPic_withHtml(
        [&](const std::optional<QList<DriverInfo>> &drivers) {
            std::lock_guard lock(mutex);
            // A failed fetch is recorded as -1, which the count check below then reports.
            count = drivers ? int(drivers->size()) : -1;
            done = true;
            ready.notify_all();
        },
        url);
    std::unique_lock lock(mutex);
    // The predicate covers a spurious wake-up and a completion that fires before the wait begins.
    ready.wait(lock, [&] { return done; });
    const double ms = timer.nsecsElapsed() / 1e6;
    // A wrong count is only printed; the time is still returned and used.
    if (count != kDrivers)
        std::fprintf(stderr, "DriverAPI gave %d drivers\n", count);
    return ms;
}

// Holds the same fields that the DriverAPI path decodes, so the two paths do comparable parsing
// work.
struct PlainDriver
{
    QImage pic;
    QString name, status, experience, distance, tel, bh;
    float level = 0, lat = 0, lon = 0;
    qint64 count = 0;
};

// The same work with the bare Qt classes, on the main thread's event loop.
double timePlain(QNetworkAccessManager &manager, const QUrl &url)
{
    QEventLoop loop;
    std::vector<PlainDriver> drivers;
    // The number of photos still outstanding; the loop quits when it reaches zero.
    int remaining = 0;
    QElapsedTimer timer;
    timer.start();
    QNetworkReply *listReply = manager.get(QNetworkRequest(url));
    QObject::connect(listReply, &QNetworkReply::finished, &loop, [&] {
        const QJsonDocument doc = QJsonDocument::fromJson(listReply->readAll());
        listReply->deleteLater();
        const QJsonArray array = doc.array();
        // The vector is sized once, before any photo request is sent, so drivers[i] stays valid in
        // every photo handler.
        drivers.resize(array.size());
        remaining = int(array.size());
        for (qsizetype i = 0; i < array.size(); ++i) {
            const QJsonObject o = array.at(i).toObject();
            PlainDriver &d = drivers[size_t(i)];
            d.name = o.value("driverName").toString();
            d.status = o.value("driverStatus").toString();
            d.experience = o.value("drivingExper").toString();
            d.distance = o.value("distance").toString();
            d.tel = o.value("driverTel").toString();
            d.bh = o.value("driverBh").toString();
            d.level = o.value("driverLevel").toString().toFloat();
            d.lat = o.value("driverLat").toString().toFloat();
            d.lon = o.value("driverLon").toString().toFloat();
            d.count = o.value("daijiaCount").toString().toLongLong();
            // All photo requests are issued at once from inside the list handler;
            // QNetworkAccessManager spreads them over its connections to the one server.
            QNetworkReply *photo = manager.get(QNetworkRequest(QUrl(o.value("driverPhotoUrl").toString())));
            // i and photo are captured by value because the loop variable and the pointer change
            // on each pass; drivers, remaining and loop are captured by reference.
            QObject::connect(photo, &QNetworkReply::finished, &loop, [&, photo, i] {
                drivers[size_t(i)].pic = QImage::fromData(photo->readAll());
                photo->deleteLater();
                if (--remaining == 0)
                    loop.quit();
            });
        }
        // An empty or non-array list leaves no photos pending, so the loop is quit here; otherwise
        // exec would never return.
        if (remaining == 0)
            loop.quit();
    });
    // Returns only after the list and every photo have been decoded, so the time spans the whole
    // job.
    loop.exec();
    return timer.nsecsElapsed() / 1e6;
}

// There is no check for an empty vector; the only caller passes kRuns values.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    // A platform already set in the environment is kept; otherwise offscreen is used, so the
    // benchmark needs no display.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    // The list's log line is still built and masked (that is the app's cost), but not
    // printed: that would measure the terminal, not the transport.
    QLoggingCategory::setFilterRules(QStringLiteral("default.info=false"));

    LoopbackHttpServer server;
    for (int i = 0; i < kDrivers; ++i)
        server.setRoute(QStringLiteral("/photos/%1.png").arg(i), {portraitPng(i), 200, "image/png"});
    const QString listPath = QStringLiteral("/velmarn/clientMobileService/driverLocation.do");
    // The list body is built after the server exists, because every photo URL embeds server.url.
    server.setRoute(listPath, nearbyReply(server));
    const QUrl listUrl = server.url(listPath
                                    + QStringLiteral("?ver=3.150000&clientTel=13800000000&lat=30.274099"
                                                     "&lon=120.155098&qty=200&stat=2&protocol=x&agentID=A"));

    QNetworkAccessManager manager;
    // With no proxy, a system proxy setting cannot route the loopback requests elsewhere.
    manager.setProxy(QNetworkProxy(QNetworkProxy::NoProxy));

    // One run of each to warm up connections, caches and the image plugins.
    timeDriverApi(listUrl.toString());
    // The warm-up results are discarded.
    timePlain(manager, listUrl);

    std::vector<double> api, plain;
    // The two paths alternate within each run, so both see the same server and system state.
    for (int run = 0; run < kRuns; ++run) {
        api.push_back(timeDriverApi(listUrl.toString()));
        plain.push_back(timePlain(manager, listUrl));
    }
    const double a = median(api);
    const double p = median(plain);
    std::printf("nearby drivers: %d, each with a photo; median of %d runs\n", kDrivers, kRuns);
    std::printf("DriverAPI                          : %8.2f ms\n", a);
    std::printf("QNetworkAccessManager+QJsonDocument: %8.2f ms\n", p);
    // For example, 12 ms against 10 ms gives 1.20, exactly at the target; the exit code does not
    // depend on it.
    std::printf("ratio                              : %8.2f (target <= 1.20)\n", a / p);
    return 0;
}
