// A hostile tile server: twelve tiles of 5700 x 5700 pixels in 40 to 110 KB each, and
// an order request sent the moment the server has been asked for them all, as a map
// opening beside a booking would. Measures how long the order waits for its answer
// (target: within 0.5 s), how long until every tile is judged, and how much the peak
// resident memory grew. Each run asks for twelve tiles never asked before (a refused
// tile is not asked again for 20 s), in a cache folder of its own.
#include "core/LoopbackHttpServer.h"
#include "platform/foundation/ProcessStatus.h"
#include "platform/foundation/UrlSession.h"
#include "platform/map/TileCache.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLoggingCategory>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

namespace {

constexpr int kTiles = 12;
constexpr int kRuns = 5;
constexpr int kSide = 5700;
constexpr int kZoom = 15;

// Flat pictures compress to almost nothing; the pixel format and a few strokes set the size.
QByteArray hostilePng(int variant)
{
    const bool grey = variant % 2 == 0;
    QImage image(kSide, kSide, grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    image.fill(QColor::fromHsv(variant * 50 % 360, 60, 230));
    if (grey) {
        QPainter p(&image);
        p.setPen(QPen(Qt::darkGray, 9));
        for (int i = 0; i < variant; ++i)
            p.drawLine(0, i * 500, kSide, kSide - i * 400);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The next peak is counted from here.
void resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// Runs the main thread's loop (tiles land there) until done says so or 30 s passed.
template <typename Done>
bool runUntil(Done done)
{
    QElapsedTimer limit;
    limit.start();
    QEventLoop loop;
    while (!done()) {
        if (limit.elapsed() > 30000)
            return false;
        QTimer::singleShot(2, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QTemporaryDir home;
    qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/cache")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toLocal8Bit());
    QGuiApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("verolt.*=false"));

    std::vector<QByteArray> pictures;
    for (int i = 0; i < 6; ++i)
        pictures.push_back(hostilePng(i));
    std::printf("tiles: %d of %d x %d pixels, bodies of", kTiles, kSide, kSide);
    for (const QByteArray &bytes : pictures)
        std::printf(" %.0f", bytes.size() / 1024.0);
    std::printf(" KB\n");

    LoopbackHttpServer tileServer;
    LoopbackHttpServer orderServer;
    const QString orderPath = QStringLiteral("/velmarn/clientMobileService/newOrder.do");
    orderServer.setRoute(orderPath, R"({"result":1,"orderId":"A1"})");
    const QUrl orderUrl = orderServer.url(orderPath);
    for (int run = 0; run <= kRuns; ++run) {
        for (int i = 0; i < kTiles; ++i) {
            tileServer.setRoute(QStringLiteral("/tiles/%1/%2/%3.png").arg(kZoom).arg(run * kTiles + i).arg(run),
                                {pictures[size_t(i) % pictures.size()], 200, "image/png"});
        }
    }
    TileCache::shared().setUrlTemplate(
        QStringLiteral("http://127.0.0.1:%1/tiles/{z}/{x}/{y}.png").arg(tileServer.port()));

    // A first order request starts the session's worker and its connections.
    std::atomic<bool> warmed{false};
    UrlSession::sharedSession().dataTaskWithURL(orderUrl, [&](const std::optional<QByteArray> &) { warmed = true; });
    runUntil([&] { return warmed.load(); });

    std::vector<double> orderMs, tilesMs, grownMb;
    int refused = 0, shown = 0;
    // Run 0 warms the image plugins and the pool; it is not counted.
    for (int run = 0; run <= kRuns; ++run) {
        TileCache::shared().clearMemory();
        tileServer.clearRequests();
        resetPeak();
        const long peakBefore = ProcessStatus::value("VmHWM:");
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < kTiles; ++i)
            TileCache::shared().tile(kZoom, run * kTiles + i, run);
        if (!tileServer.waitForRequestCount(kTiles, 30000)) {
            std::fprintf(stderr, "the tile server was not asked for every tile\n");
            return 1;
        }
        std::atomic<qint64> answeredNs{-1};
        QElapsedTimer orderClock;
        orderClock.start();
        UrlSession::sharedSession().dataTaskWithURL(orderUrl, [&](const std::optional<QByteArray> &data) {
            answeredNs = data ? orderClock.nsecsElapsed() : 0;
        });
        const bool settled =
            runUntil([&] { return answeredNs.load() >= 0 && TileCache::shared().pendingCount() == 0; });
        if (!settled || answeredNs.load() == 0) {
            std::fprintf(stderr, "run %d: %s\n", run,
                         settled ? "the order request brought no answer" : "not settled in 30 s");
            return 1;
        }
        if (run == 0)
            continue;
        orderMs.push_back(answeredNs.load() / 1e6);
        tilesMs.push_back(clock.nsecsElapsed() / 1e6);
        grownMb.push_back((ProcessStatus::value("VmHWM:") - peakBefore) / 1024.0);
        for (int i = 0; i < kTiles; ++i)
            (TileCache::shared().tile(kZoom, run * kTiles + i, run, false).isNull() ? refused : shown)++;
    }

    const double worstOrder = *std::max_element(orderMs.begin(), orderMs.end());
    std::printf("runs: %d, each with %d hostile tiles and one order request\n", kRuns, kTiles);
    std::printf("order answered after        : median %8.1f ms, worst %8.1f ms (target <= 500)\n", median(orderMs),
                worstOrder);
    std::printf("every tile judged after     : median %8.1f ms, worst %8.1f ms\n", median(tilesMs),
                *std::max_element(tilesMs.begin(), tilesMs.end()));
    std::printf("peak resident memory grew by: median %8.1f MB, worst %8.1f MB\n", median(grownMb),
                *std::max_element(grownMb.begin(), grownMb.end()));
    std::printf("tiles refused: %d, shown: %d\n", refused, shown);
    return worstOrder <= 500 ? 0 : 2;
}
