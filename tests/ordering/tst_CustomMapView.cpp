// The nearby-driver map: which fixes count, what each request pair sends and what its
// answers change, the long-pressed point, the buttons before the first fix, and the
// hotline.
#include "UiTestDriver.h"
#include "config/Settings.h"
#include "core/LogCapture.h"
#include "core/RecordingServer.h"
#include "core/SandboxScope.h"
#include "core/VirtualClockScope.h"
#include "net/DriverAPI.h"
#include "net/RunTimeShare.h"
#include "ordering/CustomMapView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UrlOpener.h"
#include "platform/foundation/UrlSession.h"
#include "platform/map/AnnotationView.h"
#include "platform/map/GeoMath.h"
#include "platform/map/MapView.h"
#include "platform/map/PositionSource.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/core/Layer.h"
#include "platform/ui/dialogs/ActionSheet.h"
#include "platform/ui/navigation/ViewController.h"
#include "platform/ui/navigation/Window.h"
#include "ui/DriverAnnotation.h"
#include "ui/DriverAnnotationView.h"

#include "OrderingQuery.h"

#include <QPointer>
#include <QUrlQuery>
#include <QtTest>

#include <cmath>

namespace {

// The starting fix for every test. The driver query sends it as 30.259001 and 120.148003,
// six-decimal forms that differ from these literals in the last digit, so the expected query items
// spell out those sent forms.
const CLLocationCoordinate2D kHere{30.2590, 120.1480};
// Two drivers, D1 and D2. D1 gives status and level as JSON numbers; D2 gives them as strings
// ("2", "6.5"). Every test that loads this list expects two pins, so both spellings must be read.
// D1 comes first, so it is the driver the tap test opens.
const QByteArray kTwoDrivers = R"([
 {"driverBh":"D1","driverName":"王一","driverStatus":1,"driverLevel":8,"driverLat":30.26,"driverLon":120.15},
 {"driverBh":"D2","driverName":"李二","driverStatus":"2","driverLevel":"6.5","driverLat":30.25,"driverLon":120.14}])";
// An answer the map accepts: status "OK" and a string formatted_address. The tests then expect the
// label to show this address after the "当前位置：" prefix, and expect one notification carrying it.
const QByteArray kAddressOK = R"({"status":"OK","result":{"formatted_address":"浙江省杭州市西湖区北山街"}})";

// A point exactly the given distance from kHere by the kit's own measure, so that the
// boundary itself is tried: north to just short of it, then east onto it (a step north
// moves the distance by far more than the last digit of 500).
CLLocationCoordinate2D exactly(double metres)
{
    // Bisection on latitude. south always stays where the distance is below metres, and north
    // where it is at or above. A 0.1 degree span is roughly 11 km, which covers the 3 km row.
    // After the loop, south is the last latitude short of the target.
    double south = kHere.latitude, north = kHere.latitude + 0.1;
    // 200 halvings are more than a double can take. Long before the end, mid equals one of the
    // ends and nothing changes.
    for (int i = 0; i < 200; ++i) {
        const double mid = (south + north) / 2;
        (GeoDistanceMeters(kHere, {mid, kHere.longitude}) >= metres ? north : south) = mid;
    }
    // From just short of the target, the point is moved east. The same bisection leaves east at
    // the first longitude whose distance is at least metres. That is why the 500 m row can later
    // demand exact equality rather than a near value.
    double west = kHere.longitude, east = kHere.longitude + 0.001;
    for (int i = 0; i < 200; ++i) {
        const double mid = (west + east) / 2;
        (GeoDistanceMeters(kHere, {south, mid}) >= metres ? east : west) = mid;
    }
    // The distance of {south, east} is at least metres. The tests check that it is within 1e-6 of
    // metres, and exactly equal for the 500 row.
    return {south, east};
}

// Records each driver the map asks its delegate to open, as "<driverBh> map" or "<driverBh> list".
// A single string comparison then checks both which driver was opened and whether the map or the
// list opened it.
class Picks : public CustomMapAndTableProtocol
{
public:
    QStringList picks;
    void enterDriverInfoCenterWithDic_withBool(const DriverInfo &d, bool fromMap) override
    {
        picks << d.dDriverBh() + (fromMap ? QStringLiteral(" map") : QStringLiteral(" list"));
    }
};

} // namespace

// Each test gets its own sandbox, virtual clock, recording server, log capture and a freshly built
// map of 320 by 455 points. init builds these and cleanup takes them down.
class TestCustomMapView : public QObject
{
    Q_OBJECT

    std::unique_ptr<SandboxScope> m_sandbox;
    // Lets the tests end pin and region animations by advancing the clock, instead of waiting in
    // real time.
    std::unique_ptr<VirtualClockScope> m_clock;
    // Answers each request whose URL matches a registered key, and records every URL it is asked
    // for. These recorded URLs are what pairsSent and settlePairs count.
    std::shared_ptr<RecordingServer> m_server;
    std::unique_ptr<LogCapture> m_log;
    QPointer<ViewController> m_host;
    QPointer<CustomMapView> m_map;
    QPointer<FakePositionSource> m_source;
    // Addresses carried by kUpdateUserLocationNotification, and URLs handed to UrlOpener, each
    // collected in arrival order.
    QStringList m_addresses;
    QStringList m_opened;
    Picks m_picks;

    // Counts log lines containing the geocoding marker. The failure line also contains it, so this
    // counts every handled address answer, good or bad, and the reply tests can still settle.
    int answered() const { return int(m_log->lines().filter(QStringLiteral("编码地理位置")).size()); }
    // Waits until both answers of the pairs sent so far have been handled.
    bool settlePairs(int pairs)
    {
        // The condition needs at least the given number of handled address answers and of recorded
        // driver requests. The driver count is of requests sent, not handled, so the short wait
        // and the extra queue drain afterwards let the last driver answer land. The result comes
        // from the wait alone.
        const bool ok = QTest::qWaitFor(
            [&] {
                UiTestDriver::waitForMainQueue();
                return answered() >= pairs && int(m_server->urls(QStringLiteral("driverLocation.do")).size()) >= pairs;
            },
            5000);
        QTest::qWait(20);
        UiTestDriver::waitForMainQueue();
        return ok;
    }
    // Each request pair asks for the address exactly once, so the number of geocoder requests is
    // the number of pairs sent.
    int pairsSent() const { return int(m_server->urls(QStringLiteral("geocoder")).size()); }

private slots:
    void init()
    {
        // The server replies and the observers must exist before the map is built, because
        // building the map starts its position source. That source must come from the fake factory
        // below, and the last step of init checks this by requiring m_source to be set and
        // running.
        m_sandbox = std::make_unique<SandboxScope>();
        m_clock = std::make_unique<VirtualClockScope>();
        m_server = std::make_shared<RecordingServer>();
        m_server->reply(QStringLiteral("driverLocation.do"), kTwoDrivers);
        m_server->reply(QStringLiteral("geocoder"), kAddressOK);
        m_log = std::make_unique<LogCapture>();
        m_addresses.clear();
        m_opened.clear();
        m_picks.picks.clear();
        NotificationCenter::defaultCenter().addObserver(
            this, kUpdateUserLocationNotification,
            [this](const Notification &n) { m_addresses << n.userInfo.value(QStringLiteral("address")).toString(); });
        UrlOpener::setRecorderForTesting([this](const QString &u) {
            m_opened << u;
            return true;
        });
        LocationService::setDefaultSourceFactoryForTesting([this] {
            auto s = std::make_unique<FakePositionSource>();
            m_source = s.get();
            return s;
        });
        // Clears the shared location, address string and sign-in flag, so nothing set by an
        // earlier test leaks in. The first test relies on dLocation being empty.
        DriverAPI::sharedInstance().setDLocation(Location());
        DriverAPI::sharedInstance().setDLocationStr(QString());
        RunTimeShare::sharedInstance().setLoginInOrOut(false);
        m_host = new ViewController;
        UiTestDriver::showRoot(m_host);
        m_map = new CustomMapView(QRectF(0, 0, 320, 455));
        // m_picks is a member of the test and is not owned by the map.
        m_map->setCDelegate(&m_picks);
        m_host->view()->addSubview(m_map);
        QVERIFY(m_source && m_source->isRunning());
    }

    void cleanup()
    {
        // Lets answers still in flight be handled before anything is torn down. Sheets still
        // showing are dismissed with index -1, which is not a button index.
        QTest::qWait(20);
        UiTestDriver::waitForMainQueue();
        for (ActionSheet *s : ActionSheet::visibleActionSheets())
            s->dismissWithClickedButtonIndex_animated(-1, false);
        // Deleting the key window takes the host and the map with it; the QPointer members then
        // read as null.
        delete Window::keyWindow();
        LocationService::setDefaultSourceFactoryForTesting(nullptr);
        NotificationCenter::defaultCenter().removeObserver(this);
        UrlOpener::setRecorderForTesting(nullptr);
        // The hooks are undone and the shared DriverAPI fields are reset. The clock and the
        // sandbox go last, in the reverse of the order init created them.
        m_log.reset();
        UrlSession::sharedSession().setInterceptorForTesting(nullptr);
        DriverAPI::sharedInstance().setDLocation(Location());
        DriverAPI::sharedInstance().setDClientTel(QString());
        DriverAPI::sharedInstance().setDProcotol(QString());
        DriverAPI::sharedInstance().setDSignTime(QDateTime());
        m_clock.reset();
        m_sandbox.reset();
    }

    // Before the first fix, neither the location button nor a direct download call sends anything.
    // The label keeps its "fetching" text and no location is stored.
    void beforeTheFirstFixNothingIsAsked()
    {
        m_map->handleLocationBtnPress();
        m_map->customDownloadDriverInfoWith();
        UiTestDriver::waitForMainQueue();
        QCOMPARE(pairsSent(), 0);
        QCOMPARE(m_map->userAddressLab()->text(), QStringLiteral("当前位置：正在获取中"));
        QVERIFY(!DriverAPI::sharedInstance().dLocation().hasValue());
    }

    // The rule these rows pin down is "strictly more than 500 m". 499.9 and exactly 500 are
    // ignored, while 500.1 and 3000 count.
    void onlyFixesBeyond500MetresCount_data()
    {
        QTest::addColumn<double>("metres");
        QTest::addColumn<bool>("counts");
        QTest::newRow("499.9 m") << 499.9 << false;
        QTest::newRow("exactly 500 m") << 500.0 << false;
        QTest::newRow("500.1 m") << 500.1 << true;
        QTest::newRow("3 km") << 3000.0 << true;
    }
    void onlyFixesBeyond500MetresCount()
    {
        QFETCH(double, metres);
        QFETCH(bool, counts);
        // The first fix always counts. It sends one pair, moves the user location, stores
        // dLocation, puts up two pins, fills the label and posts one notification.
        m_source->pushFix(kHere);
        QVERIFY(settlePairs(1));
        QCOMPARE(m_map->cMapView()->userLocation()->location(), kHere);
        QCOMPARE(DriverAPI::sharedInstance().dLocation(), Location(kHere.latitude, kHere.longitude));
        QCOMPARE(m_map->cAnnotations().size(), 2);
        QCOMPARE(m_map->userAddressLab()->text(), QStringLiteral("当前位置：浙江省杭州市西湖区北山街"));
        QCOMPARE(m_addresses, QStringList{QStringLiteral("浙江省杭州市西湖区北山街")});

        const CLLocationCoordinate2D next = exactly(metres);
        QVERIFY(std::abs(GeoDistanceMeters(kHere, next) - metres) < 1e-6);
        // Only for the 500 row is bitwise equality demanded. Otherwise a point a hair past 500 m
        // could pass the row by accident.
        if (metres == 500.0)
            QVERIFY(GeoDistanceMeters(kHere, next) == 500.0);
        m_source->pushFix(next);
        UiTestDriver::waitForMainQueue();
        // A fix that does not count sends no new pair, and the map keeps showing the old user
        // location.
        if (!counts) {
            QCOMPARE(pairsSent(), 1);
            QCOMPARE(m_map->cMapView()->userLocation()->location(), kHere);
            return;
        }
        // A counted fix starts a second pair. It becomes both the shown and the last user
        // location, and the region is centred on it.
        QVERIFY(settlePairs(2));
        QCOMPARE(m_map->cMapView()->userLocation()->location(), next);
        QCOMPARE(*m_map->cLastUserLocation(), next);
        QVERIFY(std::abs(m_map->cMapView()->region().center.latitude - next.latitude) < 1e-6);
    }

    void signedInOrOutTheQueryDiffers()
    {
        using namespace OrderingQuery;
        m_source->pushFix(kHere);
        QVERIFY(settlePairs(1));
        // Signed out, clientTel and protocol go as the literal text "(null)" and stat is "1". qty
        // is "6" in both cases.
        QCOMPARE(items(m_server->urls(QStringLiteral("driverLocation.do")).last()), (Items{{"ver", ver()},
                                                                                           {"clientTel", "(null)"},
                                                                                           {"lat", "30.259001"},
                                                                                           {"lon", "120.148003"},
                                                                                           {"qty", "6"},
                                                                                           {"stat", "1"},
                                                                                           {"protocol", "(null)"},
                                                                                           {"agentID", AgentID}}));

        DriverAPI &api = DriverAPI::sharedInstance();
        api.setDClientTel(QStringLiteral("13800000000"));
        api.setDProcotol(QStringLiteral("tok"));
        // The sign time is set 10 seconds before the virtual clock's now.
        api.setDSignTime(Clock::now().addSecs(-10));
        RunTimeShare::sharedInstance().setLoginInOrOut(true);
        m_map->handleLocationBtnPress();
        // Signed in, the same button press sends the stored phone, the protocol and stat "2", with
        // the same coordinates.
        QVERIFY(settlePairs(2));
        QCOMPARE(items(m_server->urls(QStringLiteral("driverLocation.do")).last()), (Items{{"ver", ver()},
                                                                                           {"clientTel", "13800000000"},
                                                                                           {"lat", "30.259001"},
                                                                                           {"lon", "120.148003"},
                                                                                           {"qty", "6"},
                                                                                           {"stat", "2"},
                                                                                           {"protocol", "tok"},
                                                                                           {"agentID", AgentID}}));
        RunTimeShare::sharedInstance().setLoginInOrOut(false);
    }

    // The location button brings the map back to the last fix that counted and asks
    // for the drivers and the address there again.
    void theLocationButtonRecentresAndAsksAgain()
    {
        m_source->pushFix(kHere);
        QVERIFY(settlePairs(1));
        // The region is moved to a distant point first, so that the recentring can be seen.
        m_map->cMapView()->setRegion(MKCoordinateRegion{{31.23, 121.47}, {0.05, 0.05}});
        QVERIFY(std::abs(m_map->cMapView()->region().center.latitude - 31.23) < 1e-6);
        QVERIFY(UiTestDriver::tap(m_map->locationButton()));
        QVERIFY(settlePairs(2));
        m_clock->advance(1000); // the move is animated
        UiTestDriver::waitForMainQueue();
        QVERIFY(std::abs(m_map->cMapView()->region().center.latitude - kHere.latitude) < 1e-6);
        QVERIFY(std::abs(m_map->cMapView()->region().center.longitude - kHere.longitude) < 1e-6);
        // The new driver request uses the last counted fix, not the displaced region centre.
        const QUrlQuery drivers(m_server->urls(QStringLiteral("driverLocation.do")).last());
        QCOMPARE(drivers.queryItemValue(QStringLiteral("lat")), QStringLiteral("30.259001"));
        QCOMPARE(drivers.queryItemValue(QStringLiteral("lon")), QStringLiteral("120.148003"));
        const QList<QUrl> addresses = m_server->urls(QStringLiteral("geocoder"));
        // The address request sends location as "lat,lon" joined by a comma, in the same
        // six-decimal forms.
        QCOMPARE(addresses.size(), 2);
        QCOMPARE(QUrlQuery(addresses.last()).queryItemValue(QStringLiteral("location")),
                 QStringLiteral("30.259001,120.148003"));
    }

    void aLongPressAsksForThePointAndPinsItsAddress()
    {
        m_source->pushFix(kHere);
        QVERIFY(settlePairs(1));
        const MKCoordinateRegion before = m_map->cMapView()->region();
        const CLLocationCoordinate2D pressed{30.27, 120.16};
        // A long press runs a pair for the pressed point. It stores that point as dLocation and
        // posts its address, but leaves the last user location and the region centre alone.
        m_map->mapview_onLongClick(m_map->cMapView(), pressed);
        QVERIFY(settlePairs(2));
        QCOMPARE(m_map->cPointAnnotations().size(), 1);
        QCOMPARE(m_map->cPointAnnotations().first()->title(), QStringLiteral("浙江省杭州市西湖区北山街"));
        QCOMPARE(DriverAPI::sharedInstance().dLocation(), Location(pressed.latitude, pressed.longitude));
        QCOMPARE(*m_map->cLastUserLocation(), kHere);
        QCOMPARE(m_map->cMapView()->region().center, before.center);
        QCOMPARE(m_addresses.size(), 2);

        // A second long press replaces the point pin instead of adding one; the single pin now
        // sits at the new latitude.
        m_map->mapview_onLongClick(m_map->cMapView(), CLLocationCoordinate2D{30.28, 120.17});
        QVERIFY(settlePairs(3));
        QCOMPARE(m_map->cPointAnnotations().size(), 1);
        QCOMPARE(m_map->cPointAnnotations().first()->coordinate().latitude, 30.28);

        // The customer's own position again: the point pin goes with its driver list.
        m_map->handleLocationBtnPress();
        QVERIFY(settlePairs(4));
        QVERIFY(m_map->cPointAnnotations().isEmpty());
        // Only the two driver pins remain on the map.
        QCOMPARE(m_map->cMapView()->annotations().size(), 2);
    }

    // Four ways an address answer is rejected: no formatted_address, a formatted_address that is
    // not a string, a status other than OK, and an empty body.
    void addressRepliesThatChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("OK without address") << QByteArray(R"({"status":"OK","result":{}})");
        QTest::newRow("OK with a list") << QByteArray(R"({"status":"OK","result":{"formatted_address":[5]}})");
        QTest::newRow("not OK") << QByteArray(R"({"status":"ZERO_RESULTS","result":{"formatted_address":"x"}})");
        QTest::newRow("no reply") << QByteArray();
    }
    void addressRepliesThatChangeNothing()
    {
        QFETCH(QByteArray, reply);
        m_server->reply(QStringLiteral("geocoder"), reply);
        m_source->pushFix(kHere);
        QVERIFY(settlePairs(1));
        // A rejected answer logs the failure and changes nothing. The label, the notifications and
        // the stored address string all stay as they were, and a later long press pins nothing.
        QCOMPARE(m_map->userAddressLab()->text(), QStringLiteral("当前位置：正在获取中"));
        QVERIFY(m_addresses.isEmpty());
        QVERIFY(DriverAPI::sharedInstance().dLocationStr().isNull());
        QVERIFY(m_log->lines().contains(QStringLiteral("编码地理位置失败")));
        m_map->mapview_onLongClick(m_map->cMapView(), CLLocationCoordinate2D{30.27, 120.16});
        QVERIFY(settlePairs(2));
        QVERIFY(m_map->cPointAnnotations().isEmpty());
    }

    // An empty list and an empty body are treated alike: every driver pin goes.
    void anEmptyOrMissingListClearsThePins_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("empty") << QByteArray("[]");
        QTest::newRow("no reply") << QByteArray();
    }
    void anEmptyOrMissingListClearsThePins()
    {
        QFETCH(QByteArray, reply);
        m_source->pushFix(kHere);
        QVERIFY(settlePairs(1));
        QCOMPARE(m_map->cMapView()->annotations().size(), 2);
        // The reply is swapped only after the first pair, so the first load still shows two pins
        // and only the refresh is empty.
        m_server->reply(QStringLiteral("driverLocation.do"), reply);
        m_map->handleLocationBtnPress();
        QVERIFY(settlePairs(2));
        QVERIFY(m_map->cMapView()->annotations().isEmpty());
        QVERIFY(m_map->cAnnotations().isEmpty());
        QCOMPARE(m_map->cDriversInfoArr()->size(), 0);
    }

    void pinsDropAndATapOpensTheDriver()
    {
        m_source->pushFix(kHere);
        QVERIFY(settlePairs(1));
        DriverAnnotation *first = m_map->cAnnotations().first();
        AnnotationView *view = m_map->cMapView()->viewForAnnotation(first);
        QVERIFY(view);
        // A new pin's layer carries the "basic" animation, which is its drop.
        QVERIFY(view->layer()->animationKeys().contains(QStringLiteral("basic")));
        // Selecting a pin's view asks the delegate to open that driver, with the map as the
        // source.
        m_map->mapView_didSelectAnnotationView(m_map->cMapView(), view);
        QCOMPARE(m_picks.picks, QStringList{QStringLiteral("D1 map")});
        // The map tab replays the pins: every view is made anew.
        m_map->customBeginAnnimation();
        QVERIFY(m_map->cMapView()->viewForAnnotation(first) != view);
        QCOMPARE(m_map->cMapView()->annotations().size(), 2);
    }

    // A refresh keeps the pins of the drivers still there (the same views, moved and
    // showing their newer records, without a new drop), drops only the new ones in and
    // takes the gone ones away.
    void aRefreshKeepsThePinsOfDriversStillPresent()
    {
        // D1 is missing from the refreshed list and D3 is new, so one pin of each kind is tested.
        m_source->pushFix(kHere);
        QVERIFY(settlePairs(1));
        m_clock->advance(1000); // the first drop is over
        MapView *map = m_map->cMapView();
        DriverAnnotation *second = m_map->cAnnotations().at(1);
        QPointer<AnnotationView> kept = map->viewForAnnotation(second);
        QPointer<AnnotationView> goneView = map->viewForAnnotation(m_map->cAnnotations().at(0));
        // After the clock advance, the kept view must have no animation left, so a later animation
        // would have to be a new drop.
        QVERIFY(kept && kept->layer()->animationKeys().isEmpty());

        // D2 moves to 30.27, 120.16 and changes status from "2" to "1". D3 is added and D1 is left
        // out.
        m_server->reply(QStringLiteral("driverLocation.do"), R"([
 {"driverBh":"D2","driverName":"李二","driverStatus":"1","driverLevel":"6.5","driverLat":30.27,"driverLon":120.16},
 {"driverBh":"D3","driverName":"赵三","driverStatus":"2","driverLevel":"9","driverLat":30.255,"driverLon":120.145}])");
        m_map->handleLocationBtnPress();
        QVERIFY(settlePairs(2));

        QCOMPARE(m_map->cAnnotations().size(), 2);
        // D2's annotation object survives and now comes first.
        QCOMPARE(m_map->cAnnotations().at(0), second); // the same annotation
        QCOMPARE(map->viewForAnnotation(second), kept.data());
        QVERIFY(kept->layer()->animationKeys().isEmpty());
        auto *card = dynamic_cast<DriverAnnotationView *>(kept.data());
        QVERIFY(card);
        // The kept card shows the text for status "1", so the view was updated with the newer
        // record.
        QCOMPARE(card->statusLabel()->text(), QStringLiteral("空闲"));
        // The stored latitude is compared with double(30.27f), so the coordinate is expected to
        // pass through float.
        QCOMPARE(second->coordinate().latitude, double(30.27f));
        // The view is moved to the point the map computes for the updated coordinate.
        QCOMPARE(kept->center(), map->convertCoordinate_toPointToView(second->coordinate(), nullptr));

        AnnotationView *added = map->viewForAnnotation(m_map->cAnnotations().at(1));
        QVERIFY(added && added != kept);
        QVERIFY(added->layer()->animationKeys().contains(QStringLiteral("basic")));
        QCOMPARE(map->annotations().size(), 2);
        // The removed view is deleted later, so the guarded pointer only turns null once the event
        // loop has run. QTRY_VERIFY waits for that.
        QTRY_VERIFY(!goneView); // deleted later
    }

    void callsTheHotline()
    {
        QVERIFY(UiTestDriver::tap(m_map->callButton()));
        ActionSheet *sheet = UiTestDriver::topActionSheet();
        QVERIFY(sheet);
        QCOMPARE(sheet->buttonTitleAtIndex(0), QStringLiteral("客服电话:400-000-0000"));
        QVERIFY(UiTestDriver::tapActionSheetButton(sheet, 0));
        QCOMPARE(m_opened, QStringList{QStringLiteral("tel://4000000000")});
    }
};

// Runs the tests under the UI test harness.
VEROLT_UI_TEST_MAIN(TestCustomMapView)
#include "tst_CustomMapView.moc"
