// Photo downloads over what a customer does most, offscreen: the real application (its
// tabs, the orders tab's history, the map refreshed by a tap of its tab) against the
// in-process stand-in, on the real clock, for a customer with 2,000 past orders whose
// drivers come back order after order. The history is scrolled through a page at a
// time ("加载更多" at its end loads the next), then the map tab is tapped ten times.
// Counted: the photo requests the stand-in received, per distinct photo address.
//
// Two passes over the same cache folder ($XDG_CACHE_HOME, a fresh one): the second is a
// process of its own (this program again, with --warm), so that only what the disk
// cache kept carries over. Targets: 1.0 downloads per address in the first pass, none
// in the second. The exit status says whether both held.
#include "TestWorld.h"
#include "UiTestDriver.h"
#include "app/AppDelegate.h"
#include "model/DriverInfo.h"
#include "net/RunTimeShare.h"
#include "ordering/CustomMapView.h"
#include "ordering/MapViewController.h"
#include "orders/CustomListView.h"
#include "orders/OrderViewController.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/map/LocationService.h"
#include "platform/map/PositionSource.h"
#include "platform/ui/application/Application.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/core/Image.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/navigation/TabBarController.h"
#include "ui/PhotoLoader.h"

#include <QApplication>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPointer>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

namespace {

constexpr int kOrders = 2000;
constexpr int kRefreshes = 10;
constexpr int kOrdersTab = 2;
constexpr int kMapTab = 0;
const CLLocationCoordinate2D kWestLake{30.2590, 120.1480};
const char *const kWarmFlag = "--warm";

struct Figures
{
    int orders = 0;
    int refreshes = 0;
    int addresses = 0;  // handed to the screens or downloaded
    int downloaded = 0; // distinct addresses downloaded
    int downloads = 0;
    // Photos on the last screen of the history and on the map's pins, of those wanted:
    // none fetched and none shown would read as a cache that works.
    int shown = 0;
    int wanted = 0;

    double perAddress() const { return addresses ? double(downloads) / addresses : 0.0; }
};

template <typename Cond>
bool waitUntil(Cond cond, int timeoutMs = 20000)
{
    return QTest::qWaitFor([&] { return cond(); }, timeoutMs);
}

// The flick of a finger: a third of the list's height a frame, down to its end.
void scrollToEnd(TableView *table)
{
    const double step = table->frame().height() / 3;
    for (;;) {
        const double end = qMax(0.0, table->contentSize().height() - table->frame().height());
        const double y = table->contentOffset().y();
        if (y >= end)
            return;
        table->setContentOffset(QPointF(0, qMin(end, y + step)));
        QTest::qWait(16);
    }
}

// The history scrolled through, a page loaded at each end; the orders scrolled, or -1.
int scrollHistory(TabBarController *tabs, QSet<QString> &addresses, Figures &f)
{
    if (!UiTestDriver::tapTab(tabs, kOrdersTab))
        return -1;
    UiTestDriver::settle(0.5);
    auto *nav = qobject_cast<NavigationController *>(tabs->viewControllers().at(kOrdersTab));
    auto *orders = qobject_cast<OrderViewController *>(nav ? nav->topViewController() : nullptr);
    if (!orders)
        return -1;
    SegmentedControl *segments = orders->oSegmentedControl();
    CustomListView *history = orders->oListOrderView();
    if (!UiTestDriver::tap(segments, segments->rectForSegmentAtIndex(1).center())
        || !waitUntil([&] { return !history->cListOrderArr().isEmpty(); }))
        return -1;
    TableView *table = history->cTableView();
    for (;;) {
        scrollToEnd(table);
        const qsizetype shown = history->cListOrderArr().size();
        if (!UiTestDriver::tapRow(table, IndexPath::indexPathForRow_inSection(int(shown), 0))
            || !waitUntil([&] { return !history->isLoadingMore(); }))
            return -1;
        if (history->cListOrderArr().size() == shown)
            break; // the page after the last is empty
    }
    const QImage fallback = PhotoLoader::defaultRoundPhoto();
    auto photosOnScreen = [&] {
        QPair<int, int> seen;
        for (TableViewCell *cell : table->visibleCells()) {
            auto *photo = qobject_cast<ImageView *>(cell->viewWithTag(CustomListView::PhotoTag));
            if (!photo || photo->isHidden())
                continue;
            ++seen.second;
            seen.first += photo->image().toQImage() != fallback ? 1 : 0;
        }
        return seen;
    };
    waitUntil([&] { return photosOnScreen().first == photosOnScreen().second; }, 5000);
    f.shown += photosOnScreen().first;
    f.wanted += photosOnScreen().second;
    for (const QJsonObject &order : history->cListOrderArr()) {
        const QString path = order.value(QStringLiteral("driverPhotoUrl")).toString();
        if (PhotoLoader::wantsDownload(path))
            addresses.insert(PhotoLoader::urlForPhotoPath(path).path(QUrl::FullyEncoded));
    }
    return int(history->cListOrderArr().size());
}

// Taps of the map tab, each a refresh of the drivers around; the refreshes seen.
int refreshMap(TabBarController *tabs, StandInFixture &standIn)
{
    int done = 0;
    for (int i = 0; i < kRefreshes; ++i) {
        const int asked = int(standIn.requests(QStringLiteral("driverLocation.do")).size());
        if (!UiTestDriver::tapTab(tabs, kMapTab)
            || !standIn.waitForRequests(QStringLiteral("driverLocation.do"), asked + 1, 10000))
            break;
        UiTestDriver::settle(1.0); // the pins in, and a customer's pause before the next tap
        ++done;
    }
    return done;
}

void countPinPhotos(TabBarController *tabs, Figures &f)
{
    auto *nav = qobject_cast<NavigationController *>(tabs->viewControllers().at(kMapTab));
    auto *map = qobject_cast<MapViewController *>(nav ? nav->topViewController() : nullptr);
    if (!map || !map->mMView())
        return;
    const QImage fallback = Bundle::imageNamed(QStringLiteral("driver_default.png"));
    for (const DriverInfo &d : map->mMView()->cDriversInfoArr().value_or(QList<DriverInfo>())) {
        ++f.wanted;
        f.shown += d.dDriverPic() != fallback ? 1 : 0;
    }
}

Figures runPass(int orderCount)
{
    Figures f;
    TestWorld world(TestWorld::StandIn);
    // Replies, time-outs and retry pauses as a customer meets them.
    Clock::useRealTime();
    StandInFixture &standIn = world.standIn();
    standIn.server().setRequestLimit(1000000);
    world.signInWithRecord();
    standIn.state().addPastOrders(TestFixtures::kTel, orderCount);

    QPointer<FakePositionSource> source;
    LocationService::setDefaultSourceFactoryForTesting([&source] {
        auto made = std::make_unique<FakePositionSource>();
        source = made.get();
        return made;
    });
    RunTimeShare::sharedInstance().setFirstTimeRun(false);
    {
        AppDelegate app;
        Application::sharedApplication().setDelegate(&app);
        Application::sharedApplication().finishLaunching();
        UiTestDriver::settle(0.5);
        TabBarController *tabs = app.aTabbarcontroller();
        if (tabs && waitUntil([&] { return source && source->isRunning(); })) {
            source->pushFix(kWestLake);
            if (standIn.waitForRequests(QStringLiteral("driverLocation.do"), 1, 10000)) {
                UiTestDriver::settle(1.0);
                QSet<QString> addresses;
                f.orders = scrollHistory(tabs, addresses, f);
                f.refreshes = refreshMap(tabs, standIn);
                UiTestDriver::settle(1.0); // the last photos in
                countPinPhotos(tabs, f);
                QSet<QString> downloaded;
                for (const StandInRequest &r : standIn.requests(QStringLiteral("photo"))) {
                    downloaded.insert(r.path);
                    ++f.downloads;
                }
                f.downloaded = int(downloaded.size());
                f.addresses = int((addresses + downloaded).size());
            }
        }
        Application::sharedApplication().setDelegate(nullptr);
    }
    UiTestDriver::waitForMainQueue();
    LocationService::setDefaultSourceFactoryForTesting(nullptr);
    return f;
}

void print(const char *pass, const Figures &f)
{
    std::printf("%-12s orders scrolled %5d   map refreshes %2d   distinct photo addresses %4d   downloads %4d   "
                "downloads per address %.2f   photos shown %d of %d\n",
                pass, f.orders, f.refreshes, f.addresses, f.downloads, f.perAddress(), f.shown, f.wanted);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    bool warm = false;
    int orders = kOrders;
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], kWarmFlag) == 0)
            warm = true;
        else if (qstrcmp(argv[i], "--orders") == 0 && i + 1 < argc)
            orders = qBound(1, QByteArray(argv[++i]).toInt(), 10000);
    }
    // Both passes share one fresh home and cache folder, made by the first.
    std::unique_ptr<QTemporaryDir> home;
    if (!warm) {
        home = std::make_unique<QTemporaryDir>();
        qputenv("HOME", home->path().toLocal8Bit());
        qputenv("XDG_CACHE_HOME", (home->path() + QStringLiteral("/cache")).toLocal8Bit());
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QLoggingCategory::setFilterRules(QStringLiteral("verolt.*.info=false"));
    UiTestDriver::prepareProcess();
    QApplication app(argc, argv);
    UiTestDriver::didCreateApplication();

    const Figures f = runPass(orders);
    const bool met = f.orders == orders && f.refreshes == kRefreshes && f.addresses > 0 && f.wanted > 0
                     && f.shown == f.wanted
                     && (warm ? f.downloads == 0 : f.downloads == f.downloaded && f.downloaded == f.addresses);
    print(warm ? "warm cache:" : "cold cache:", f);
    if (warm)
        return met ? 0 : 1;
    const int second =
        QProcess::execute(QCoreApplication::applicationFilePath(),
                          {QString::fromLatin1(kWarmFlag), QStringLiteral("--orders"), QString::number(orders)});
    std::printf("targets (1.00 cold, 0 downloads warm): %s\n", met && second == 0 ? "met" : "NOT met");
    return met && second == 0 ? 0 : 1;
}
