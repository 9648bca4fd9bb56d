// The map tab's root: what its first load restores and announces, the version offer,
// the map/list switch, the way to a driver's page and back, and the dispatch hand-over.
#include "MapTab.h"
#include "TestWorld.h"
#include "UiTestDriver.h"
#include "config/Settings.h"
#include "core/LogCapture.h"
#include "net/DriverAPI.h"
#include "net/RunTimeShare.h"
#include "ordering/CustomMapView.h"
#include "ordering/CustomTableView.h"
#include "ordering/DriverCenterViewController.h"
#include "ordering/MapViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UrlOpener.h"
#include "platform/foundation/UrlSession.h"
#include "platform/map/AnnotationView.h"
#include "platform/map/MapView.h"
#include "platform/map/PositionSource.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/core/Layer.h"
#include "platform/ui/dialogs/AlertView.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/navigation/TabBarController.h"
#include "platform/ui/navigation/Window.h"
#include "ui/DriverAnnotation.h"

#include <QPointer>
#include <QUrlQuery>
#include <QtTest>

namespace {

// A position source that has a fix the moment it starts, as one warmed up by the guide.
class FixAtStartSource : public FakePositionSource
{
public:
    // Starts the base source and pushes a fix at once. Whatever starts this source gets a position
    // without the test calling pushFix. It is installed through the source factory in
    // theFirstDriversAreAskedAsTheRestoredCustomer.
    void startUpdates() override
    {
        FakePositionSource::startUpdates();
        pushFix(CLLocationCoordinate2D{30.259, 120.148});
    }
};

} // namespace

class TestMapViewController : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestWorld> m_world;
    // Points into m_world, so it is only valid between init and the reset in cleanup.
    VirtualClockScope *m_clock = nullptr;
    // Owned by m_world like m_clock; the canned replies set on it must be in place before launch
    // sends the matching request.
    RecordingServer *m_server = nullptr;
    std::unique_ptr<LogCapture> m_log;
    QPointer<TabBarController> m_tabs;
    QPointer<NavigationController> m_nav;
    QPointer<MapViewController> m_map;
    std::unique_ptr<MapTab::FedPositions> m_positions;
    QPointer<FakePositionSource> m_source;
    // Gets one line per login notification. The line records how far the version check had gone
    // when the notification arrived.
    QStringList m_events;
    // Gets each URL the app asks to open, via the recorder set in init, in place of really opening
    // it.
    QStringList m_opened;

    // A fix near the canned two drivers, then both on the map as pins.
    bool fixShowsTwoPins()
    {
        // Drains the main queue on every poll and waits up to 5 s for exactly two annotations. It
        // returns false on timeout, so the caller's QVERIFY reports it.
        m_source->pushFix(CLLocationCoordinate2D{30.259, 120.148});
        return QTest::qWaitFor(
            [&] {
                UiTestDriver::waitForMainQueue();
                return m_map->mMView()->cAnnotations().size() == 2;
            },
            5000);
    }

    void launch()
    {
        const MapTab::Shown shown = MapTab::show();
        m_tabs = shown.tabs;
        m_nav = shown.nav;
        m_map = shown.map;
    }

    bool versionAnswered()
    {
        // The reply is known to have landed once its log line appears. Draining the main queue
        // afterwards lets any alert built from the reply be shown before topAlert is read.
        const bool ok =
            QTest::qWaitFor([&] { return !m_log->lines().filter(QStringLiteral("版本更新 dic = ")).isEmpty(); }, 5000);
        UiTestDriver::waitForMainQueue();
        return ok;
    }

    // A saved customer record signed 3600 s before the virtual now, with fixed id, name and
    // version that the restore test compares one by one.
    static UserInfo record(const QString &tel, const QString &token)
    {
        UserInfo r;
        r.setUTel(tel);
        r.setUProtocol(token);
        r.setUClientId(QStringLiteral("C1001"));
        r.setUName(QStringLiteral("张三"));
        r.setUVer(QStringLiteral("3.15"));
        r.setUSignTime(Clock::now().addSecs(-3600));
        return r;
    }

private slots:
    void init()
    {
        // The Recording world answers requests from canned replies and keeps every URL, which the
        // tests count and parse.
        m_world = std::make_unique<TestWorld>(TestWorld::Recording);
        m_clock = &m_world->clock;
        m_server = &m_world->server();
        m_log = std::make_unique<LogCapture>();
        m_events.clear();
        m_opened.clear();
        // The observer is registered before any launch, so it catches a notification posted during
        // launch. Each one is classed as "answered" if the version reply is logged, otherwise
        // "asked" if the check line is logged, otherwise "not asked".
        NotificationCenter::defaultCenter().addObserver(this, kLoginOrNotNotification, [this](const Notification &) {
            const bool checked = m_log->lines().contains(QStringLiteral("***MapViewController mapCheckVersionUpdate"));
            const bool answered = !m_log->lines().filter(QStringLiteral("版本更新 dic")).isEmpty();
            m_events << QStringLiteral("loginOrNot, version %1")
                            .arg(answered  ? "answered"
                                 : checked ? "asked"
                                           : "not asked");
        });
        // Returning true reports the open as done, while the URL only goes into m_opened.
        UrlOpener::setRecorderForTesting([this](const QString &u) {
            m_opened << u;
            return true;
        });
        m_positions = std::make_unique<MapTab::FedPositions>(m_source);
    }

    void cleanup()
    {
        // The short wait and the queue drain let late callbacks run while the world still exists.
        // The observer and recorder capture this, so they are removed before the test object can
        // go.
        QTest::qWait(20);
        UiTestDriver::waitForMainQueue();
        m_world.reset();
        m_positions.reset();
        NotificationCenter::defaultCenter().removeObserver(this);
        UrlOpener::setRecorderForTesting(nullptr);
        m_log.reset();
    }

    void restoresTheSessionWithTheName()
    {
        // The record is saved before launch, so what launch reads back into DriverAPI comes from
        // storage and not from a sign-in.
        DriverAPI::sharedInstance().saveUserInfoWithObj(record(TestFixtures::kTel, QStringLiteral("tok")));
        launch();
        DriverAPI &api = DriverAPI::sharedInstance();
        QCOMPARE(api.dClientTel(), TestFixtures::kTel);
        QCOMPARE(api.dProcotol(), QStringLiteral("tok"));
        QCOMPARE(api.dClientID(), QStringLiteral("C1001"));
        QCOMPARE(api.dClientName(), QStringLiteral("张三"));
        QVERIFY(RunTimeShare::sharedInstance().isLoginIn());
        // Exactly one login notification is expected, posted after the version request was sent
        // but before its reply was logged.
        QCOMPARE(m_events, QStringList{QStringLiteral("loginOrNot, version asked")});
    }

    void theFirstDriversAreAskedAsTheRestoredCustomer()
    {
        // The factory runs before launch, so the map's source has a fix the moment it starts. The
        // first driver request then goes out with the restored customer's tel and token.
        LocationService::setDefaultSourceFactoryForTesting([] { return std::make_unique<FixAtStartSource>(); });
        DriverAPI::sharedInstance().saveUserInfoWithObj(record(TestFixtures::kTel, QStringLiteral("tok")));
        launch();
        QTRY_VERIFY(!m_server->urls(QStringLiteral("driverLocation.do")).isEmpty());
        // Only the first driverLocation.do URL is parsed, which is the one sent right after the
        // restore.
        const QUrlQuery first(m_server->urls(QStringLiteral("driverLocation.do")).first());
        QCOMPARE(first.queryItemValue(QStringLiteral("clientTel")), TestFixtures::kTel);
        QCOMPARE(first.queryItemValue(QStringLiteral("protocol")), QStringLiteral("tok"));
        QCOMPARE(first.queryItemValue(QStringLiteral("stat")), QStringLiteral("2"));
    }

    void anEmptiedRecordStaysSignedOut()
    {
        // A record with empty tel and token leaves launch signed out. No login notification is
        // posted at all, so m_events stays empty.
        DriverAPI::sharedInstance().saveUserInfoWithObj(record(QString(""), QString("")));
        launch();
        QVERIFY(!RunTimeShare::sharedInstance().isLoginIn());
        QVERIFY(m_events.isEmpty());
    }

    // Each row gives the version reply, the alert title expected (empty for no alert) and the URL
    // expected to open on tapping. The number shows with two decimals: 1.5 gives "1.50", the text
    // "3.2" gives "3.20", 1 gives "1.00". The "same" row sends verCode 1 and expects no offer, as
    // do a non-numeric code and an empty reply.
    void offersOnlyANewerVersion_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("opened");
        QTest::newRow("newer") << QByteArray(
            "{\"verCode\":2,\"number\":1.5,\"verName\":\"http://127.0.0.1:8765/dl.html\"}")
                               << "新版本: 1.50"
                               << "http://127.0.0.1:8765/dl.html";
        QTest::newRow("newer, text") << QByteArray(
            "{\"verCode\":\"2\",\"number\":\"3.2\",\"verName\":\"https://x.example/a\"}")
                                     << "新版本: 3.20"
                                     << "https://x.example/a";
        // A tel: scheme and a missing address still raise the offer, but tapping it opens nothing.
        QTest::newRow("not a web address")
            << QByteArray("{\"verCode\":2,\"number\":1,\"verName\":\"tel://110\"}") << "新版本: 1.00"
            << "";
        QTest::newRow("no address") << QByteArray("{\"verCode\":2,\"number\":1}") << "新版本: 1.00"
                                    << "";
        QTest::newRow("same") << QByteArray("{\"verCode\":1,\"number\":1.5}") << ""
                              << "";
        QTest::newRow("not a number") << QByteArray("{\"verCode\":\"abc\"}") << ""
                                      << "";
        QTest::newRow("no reply") << QByteArray() << ""
                                  << "";
    }
    void offersOnlyANewerVersion()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, title);
        QFETCH(QString, opened);
        // The reply must be registered before launch, because the version check is sent during
        // launch.
        m_server->reply(QStringLiteral("IOSclient.json"), reply);
        launch();
        QVERIFY(versionAnswered());
        AlertView *offer = UiTestDriver::topAlert();
        // An empty title means no alert may appear, and the row ends there without checking
        // m_opened.
        if (title.isEmpty()) {
            QVERIFY(!offer);
            return;
        }
        QVERIFY(offer);
        QCOMPARE(offer->title(), title);
        QCOMPARE(offer->message(), QStringLiteral("更新内容:暂无"));
        QCOMPARE(offer->numberOfButtons(), 1);
        QCOMPARE(offer->buttonTitleAtIndex(0), QStringLiteral("前往更新"));
        QVERIFY(UiTestDriver::tapAlertButton(offer, 0));
        // An empty expected URL means the recorder must have received nothing.
        QCOMPARE(m_opened, opened.isEmpty() ? QStringList() : QStringList{opened});
    }

    void switchesBetweenMapAndList()
    {
        // Two canned drivers, D1 with status 1 and D2 with status 2, so a fix yields two pins and
        // two list rows.
        m_server->reply(
            QStringLiteral("driverLocation.do"),
            R"([{"driverBh":"D1","driverName":"王一","driverStatus":1},{"driverBh":"D2","driverName":"李二","driverStatus":2}])");
        launch();
        SegmentedControl *segment = m_map->segmentedControl();
        QVERIFY(segment);
        QCOMPARE(segment->selectedSegmentIndex(), 0);
        // Before any driver reply the list is empty.
        QVERIFY(UiTestDriver::tap(segment, segment->rectForSegmentAtIndex(1).center()));
        QVERIFY(!m_map->mMapOrList());
        QCOMPARE(m_map->mTView()->cTableView()->numberOfRowsInSection(0), 0);
        QVERIFY(UiTestDriver::tap(segment, segment->rectForSegmentAtIndex(0).center()));
        QVERIFY(m_map->mMapOrList());

        QVERIFY(fixShowsTwoPins());
        QVERIFY(UiTestDriver::tap(segment, segment->rectForSegmentAtIndex(1).center()));
        QCOMPARE(m_map->mTView()->cTableView()->numberOfRowsInSection(0), 2);

        // A driver from the list: back on the list, no replay of pins.
        QVERIFY(UiTestDriver::tapRow(m_map->mTView()->cTableView(), IndexPath::indexPathForRow_inSection(1, 0)));
        UiTestDriver::settle(0.5);
        auto *page = qobject_cast<DriverCenterViewController *>(m_nav->topViewController());
        QVERIFY(page);
        QCOMPARE(page->dDriverInfo().dDriverBh(), QStringLiteral("D2"));
        QVERIFY(page->hidesBottomBarWhenPushed());
        // Opening a driver from the list leaves the map/list flag false. Back then returns to the
        // root without switching to the map.
        QVERIFY(!m_map->mMapOrList());
        page->handleBackItem();
        UiTestDriver::settle(1);
        QCOMPARE(m_nav->topViewController(), m_map.data());
    }

    // Back from a driver's page, the map drops its pins anew when the driver was chosen
    // on the map; chosen in the list, the list stays in front and nothing is replayed.
    void comingBackReplaysThePinsOnlyForTheMap_data()
    {
        QTest::addColumn<bool>("fromMap");
        QTest::newRow("from the map") << true;
        QTest::newRow("from the list") << false;
    }
    void comingBackReplaysThePinsOnlyForTheMap()
    {
        QFETCH(bool, fromMap);
        m_server->reply(
            QStringLiteral("driverLocation.do"),
            R"([{"driverBh":"D1","driverName":"王一","driverStatus":1},{"driverBh":"D2","driverName":"李二","driverStatus":2}])");
        launch();
        QVERIFY(fixShowsTwoPins());
        // Advancing the virtual clock by 1000 ms ends the first drop animation, so its view has no
        // animation keys before the driver is opened.
        m_clock->advance(1000); // the first drop is over
        MapView *mapView = m_map->mMView()->cMapView();
        DriverAnnotation *first = m_map->mMView()->cAnnotations().first();
        QVERIFY(mapView->viewForAnnotation(first)->layer()->animationKeys().isEmpty());

        if (fromMap) {
            // The map side calls the selection delegate directly. The list side taps row 0, so
            // both paths open D1.
            m_map->mMView()->mapView_didSelectAnnotationView(mapView, mapView->viewForAnnotation(first));
        } else {
            SegmentedControl *segment = m_map->segmentedControl();
            QVERIFY(UiTestDriver::tap(segment, segment->rectForSegmentAtIndex(1).center()));
            QVERIFY(UiTestDriver::tapRow(m_map->mTView()->cTableView(), IndexPath::indexPathForRow_inSection(0, 0)));
        }
        UiTestDriver::settle(0.5);
        auto *page = qobject_cast<DriverCenterViewController *>(m_nav->topViewController());
        QVERIFY(page);
        QCOMPARE(page->dDriverInfo().dDriverBh(), QStringLiteral("D1"));
        // The flag records where the driver was chosen, and it is what decides whether pins are
        // dropped again on return.
        QCOMPARE(m_map->mMapOrList(), fromMap);
        page->handleBackItem();
        UiTestDriver::settle(0.3); // back on the map tab, the drop (0.5 s) still under way
        QCOMPARE(m_nav->topViewController(), m_map.data());

        QCOMPARE(m_map->mMView()->cAnnotations().size(), 2);
        for (DriverAnnotation *a : m_map->mMView()->cAnnotations()) {
            AnnotationView *view = mapView->viewForAnnotation(a);
            QVERIFY(view);
            // The "basic" animation key is present, while the 0.5 s drop still runs, only when the
            // driver was opened from the map.
            QCOMPARE(view->layer()->animationKeys().contains(QStringLiteral("basic")), fromMap);
        }
        // The last subview is the front one, so it must be the map view after a map visit and the
        // table view after a list visit.
        QCOMPARE(m_map->view()->subviews().last(),
                 fromMap ? static_cast<View *>(m_map->mMView()) : static_cast<View *>(m_map->mTView()));
    }

    void refreshesOnlyAfterAFix()
    {
        launch();
        // Before any fix, an explicit refresh sends no driver request at all.
        m_map->reflashDriverListInfo();
        UiTestDriver::waitForMainQueue();
        QCOMPARE(int(m_server->urls(QStringLiteral("driverLocation.do")).size()), 0);
        m_source->pushFix(CLLocationCoordinate2D{30.259, 120.148});
        UiTestDriver::waitForMainQueue();
        m_map->reflashDriverListInfo();
        // Once both the fix and the second refresh have run, two driver requests and two geocoder
        // requests are expected.
        QTRY_COMPARE(int(m_server->urls(QStringLiteral("driverLocation.do")).size()), 2);
        QTRY_COMPARE(int(m_server->urls(QStringLiteral("geocoder")).size()), 2);
    }

    void aDispatchSelectsTheOrdersTab()
    {
        launch();
        SegmentedControl *segment = m_map->segmentedControl();
        QVERIFY(UiTestDriver::tap(segment, segment->rectForSegmentAtIndex(1).center()));
        // The payload "2" leaves the tab bar on tab 0 and the list segment selected. The payload
        // "1" selects tab 2, resets the segment to the map and brings the map view to the front.
        NotificationCenter::defaultCenter().postNotificationName(kMapPageGoOrderPageNotification, QStringLiteral("2"));
        QCOMPARE(m_tabs->selectedIndex(), 0);
        QCOMPARE(segment->selectedSegmentIndex(), 1);
        NotificationCenter::defaultCenter().postNotificationName(kMapPageGoOrderPageNotification, QStringLiteral("1"));
        QCOMPARE(m_tabs->selectedIndex(), 2);
        QCOMPARE(segment->selectedSegmentIndex(), 0);
        QVERIFY(m_map->mMapOrList());
        QCOMPARE(m_map->view()->subviews().last(), static_cast<View *>(m_map->mMView()));
    }
};

VEROLT_UI_TEST_MAIN(TestMapViewController)
#include "tst_MapViewController.moc"
