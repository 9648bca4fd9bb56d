#include "ordering/MapViewController.h"

#include "config/Settings.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemLog.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/View.h"
#include "ui/TabPlaceholder.h"

namespace {
constexpr int kOrdersTabIndex = 2;
}

MapViewController::MapViewController(QObject *parent) : ViewController(parent)
{
    setTabBarItem(new TabBarItem(QStringLiteral("地图"), Image::imageNamed(QStringLiteral("tab_map.png")), 1));
    NotificationCenter::defaultCenter().addObserver(this, kMapPageGoOrderPageNotification,
                                                    [this](const Notification &n) { messagedeal(n); });
}

MapViewController::~MapViewController()
{
    NotificationCenter::defaultCenter().removeObserver(this);
}

void MapViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    TabPlaceholder::fill(view(), QStringLiteral("地图"));
}

// The first-run guide leaves the stack with its bar hidden; this screen wants it back.
void MapViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    SystemLog::log(QStringLiteral("***MapViewController viewWillAppear"));
    if (NavigationController *nav = navigationController())
        nav->setNavigationBarHidden(false);
}

void MapViewController::reflashDriverListInfo()
{
    SystemLog::log(QStringLiteral("***MapViewController reflashDriverListInfo"));
}

void MapViewController::messagedeal(const Notification &notification)
{
    const QString code = notification.object.toString();
    SystemLog::log(QStringLiteral("***MapViewController get countdownview message:%1")
                       .arg(notification.object.isValid() ? code : QStringLiteral("(null)")));
    // Only the text "1" says dispatched; a number or another object says nothing.
    if (notification.object.typeId() == QMetaType::QString && code == QLatin1String("1")) {
        if (TabBarController *tabs = tabBarController())
            tabs->setSelectedIndex(kOrdersTabIndex);
    }
}
