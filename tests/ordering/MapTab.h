// The map tab as the customer finds it on launch: the four tabs with the map tab's real
// root (the others stand empty), positions from a source the test feeds, and a fix
// answered with the pins around it.
#pragma once

#include "StandInFixture.h"
#include "UiTestDriver.h"
#include "net/DriverAPI.h"
#include "ordering/CustomMapView.h"
#include "ordering/MapViewController.h"
#include "platform/map/LocationService.h"
#include "platform/map/PositionSource.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/navigation/TabBarController.h"

#include <QPointer>
#include <QTest>

namespace MapTab {

// Where the customer stands in these tests.
inline const CLLocationCoordinate2D kWestLake{30.2590, 120.1480};

// Every position source made from now on is a FakePositionSource, kept in slot; until
// the scope ends. The last fix and its address are forgotten.
class FedPositions
{
public:
    explicit FedPositions(QPointer<FakePositionSource> &slot)
    {
        LocationService::setDefaultSourceFactoryForTesting([&slot] {
            auto source = std::make_unique<FakePositionSource>();
            slot = source.get();
            return source;
        });
        DriverAPI::sharedInstance().setDLocation(Location());
        DriverAPI::sharedInstance().setDLocationStr(QString());
    }
    ~FedPositions()
    {
        LocationService::setDefaultSourceFactoryForTesting(nullptr);
        DriverAPI::sharedInstance().setDLocation(Location());
        DriverAPI::sharedInstance().setDLocationStr(QString());
    }
    FedPositions(const FedPositions &) = delete;
    FedPositions &operator=(const FedPositions &) = delete;
};

struct Shown
{
    TabBarController *tabs;
    NavigationController *nav;
    MapViewController *map;
};

inline Shown show()
{
    auto *tabs = new TabBarController;
    auto *map = new MapViewController;
    auto *nav = new NavigationController(map);
    QList<ViewController *> roots{nav};
    for (int i = 0; i < 3; ++i)
        roots.append(new NavigationController(new ViewController));
    tabs->setViewControllers(roots);
    UiTestDriver::showRoot(tabs);
    UiTestDriver::settle(0.5);
    return {tabs, nav, map};
}

// A fix at where, then the stand-in's drivers around it as pins on the map (and, when
// withAddress, the address in the bar).
inline bool locate(FakePositionSource *source, StandInFixture &standIn, MapViewController *map,
                   bool withAddress = false, const CLLocationCoordinate2D &where = kWestLake)
{
    if (!source || !map)
        return false;
    source->pushFix(where);
    if (!standIn.waitForRequests(QStringLiteral("driverLocation.do")))
        return false;
    const bool shown = QTest::qWaitFor(
        [&] {
            UiTestDriver::waitForMainQueue();
            return !map->mMView()->cAnnotations().isEmpty()
                   && (!withAddress || !DriverAPI::sharedInstance().dLocationStr().isEmpty());
        },
        10000);
    UiTestDriver::settle(1);
    return shown;
}

} // namespace MapTab
