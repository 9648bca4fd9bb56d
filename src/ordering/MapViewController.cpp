/*
 * Runs the map tab's root screen. A title-bar switch flips between a nearby-driver map and a list
 * that share one frame. Picking a driver pushes the driver centre. The first view load restores
 * the stored session before building the map, then starts the version check and posts
 * "loginOrNot". A "mapPageGoOrderPage" notification carrying the text "1" moves the tab bar to the
 * orders tab and resets the switch to the map. m_mMapOrList records which of the two views is in
 * front, or where the last driver centre was opened from, and viewWillAppear uses it to decide
 * whether to restart the map's animation.
 */
#include "ordering/MapViewController.h"

#include "config/FlatUI.h"
#include "config/Settings.h"
#include "net/DriverAPI.h"
#include "net/RunTimeShare.h"
#include "net/VersionFile.h"
#include "ordering/CustomMapView.h"
#include "ordering/CustomTableView.h"
#include "ordering/DriverCenterViewController.h"
#include "ordering/OrderingLog.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemLog.h"
#include "platform/foundation/UrlOpener.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/core/Image.h"
#include "platform/ui/core/Screen.h"
#include "platform/ui/core/View.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/navigation/NavigationItem.h"
#include "platform/ui/navigation/TabBarController.h"
#include "platform/ui/navigation/TabBarItem.h"

namespace {
// The orders tab's place in the tab bar, selected after a dispatch.
constexpr int kOrdersTabIndex = 2;
}

MapViewController::MapViewController(QObject *parent) : ViewController(parent)
{
    // The tab item's last argument is this tab's tag.
    setTabBarItem(new TabBarItem(QStringLiteral("地图"), Image::imageNamed(QStringLiteral("tab_map.png")), 1));
    // The observer's closure holds this, so the destructor must remove it before the object goes.
    NotificationCenter::defaultCenter().addObserver(this, kMapPageGoOrderPageNotification,
                                                    [this](const Notification &n) { messagedeal(n); });
}

MapViewController::~MapViewController()
{
    NotificationCenter::defaultCenter().removeObserver(this);
}

void MapViewController::viewDidLoad()
{
    SystemLog::log(lcOrdering(), QStringLiteral("***MapViewController viewDidLoad"));
    ViewController::viewDidLoad();
    // With no extended edges, the 113-point-shorter area built in customAppear starts below the
    // bars instead of under them.
    setEdgesForExtendedLayout(RectEdge::None);
    view()->setBackgroundColor(FlatUI::customBackgroundColor());
    if (NavigationController *nav = navigationController())
        nav->setNavigationBarHidden(false);
    // Before the map exists: its first fix may come as it starts, and the drivers asked
    // for then must be asked as the signed-in customer.
    restoreSession();
    // Builds the switch, the map and the list. Each further call would add another pair of views.
    customAppear();
    mapCheckVersionUpdate();
    // Only a restored or live session announces itself, with this screen as the notification's
    // object.
    if (RunTimeShare::sharedInstance().isLoginIn())
        NotificationCenter::defaultCenter().postNotificationName(kLoginOrNotNotification,
                                                                 QVariant::fromValue(static_cast<QObject *>(this)));
}

void MapViewController::restoreSession()
{
    // No stored record leaves the session and the sign-in flag as they were.
    const std::optional<UserInfo> record = DriverAPI::sharedInstance().getUserInfo();
    if (!record)
        return;
    SystemLog::log(lcOrdering(), QStringLiteral("***MapViewController user name:%1").arg(record->uName()));
    DriverAPI &api = DriverAPI::sharedInstance();
    api.setDVer(record->uVer());
    api.setDProcotol(record->uProtocol());
    api.setDClientTel(record->uTel());
    api.setDClientID(record->uClientId());
    api.setDSignTime(record->uSignTime());
    // Without the name, feedback sent after a restart would carry "(null)".
    api.setDClientName(record->uName());
    // The flag is set only after every session field is copied, so a reader that sees it as signed
    // in also finds the client's number, ID and protocol.
    RunTimeShare::sharedInstance().setLoginInOrOut(true);
}

// The first-run guide leaves the stack with its bar hidden, and the driver centre
// hides it on its way out after a dispatch; this screen wants it back.
void MapViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    SystemLog::log(lcOrdering(), QStringLiteral("***MapViewController viewWillAppear"));
    // Only the map in front has an animation to restart; a list in front, or a page opened from
    // the list, skips it.
    if (m_mMapOrList && m_mMView)
        m_mMView->customBeginAnnimation();
    if (NavigationController *nav = navigationController())
        nav->setNavigationBarHidden(false);
}

void MapViewController::customAppear()
{
    // Index 0 is the map and 1 the list; handleSegmentedIndexChanged reads nothing else.
    auto *segment = new SegmentedControl({QStringLiteral("地图"), QStringLiteral("列表")}, QRectF(60, 100, 200, 30));
    segment->setSelectedSegmentIndex(0);
    segment->setTintColor(Qt::white);
    segment->addAction(ControlEvent::ValueChanged, [this]() { handleSegmentedIndexChanged(); });
    navigationItem()->setTitleView(segment);

    // Both views get the same area, for example 568 - 113 = 455 points high on a 568-point screen.
    const QRectF area(0, 0, 320, Screen::mainScreen().bounds().height() - 113);
    m_mMView = new CustomMapView(area);
    m_mMView->setCDelegate(this);
    view()->addSubview(m_mMView);

    m_mTView = new CustomTableView(area);
    m_mTView->setCDelegate(this);
    // The list goes below the map, so the map shows first until the switch brings the list up.
    view()->insertSubview_belowSubview(m_mTView, m_mMView);
}

SegmentedControl *MapViewController::segmentedControl() const
{
    // Returns null when the title view has been replaced by something that is not a segmented
    // control; the callers then fall back to the map.
    return qobject_cast<SegmentedControl *>(const_cast<MapViewController *>(this)->navigationItem()->titleView());
}

void MapViewController::handleSegmentedIndexChanged()
{
    SystemLog::log(lcOrdering(), QStringLiteral("***MapViewController handleSegmentedIndexChanged"));
    SegmentedControl *segment = segmentedControl();
    // A missing switch counts as the map, so the screen never sits on a list the customer cannot
    // switch away from.
    if (!segment || segment->selectedSegmentIndex() == 0) {
        UISegmentedControlSelectMap();
        return;
    }
    m_mMapOrList = false;
    view()->bringSubviewToFront(m_mTView);
    // The list takes the drivers the map last fetched; it does no request of its own.
    m_mTView->setCMutInfoArr(m_mMView->cDriversInfoArr());
    m_mTView->customReloadTableView();
}

void MapViewController::UISegmentedControlSelectMap()
{
    m_mMapOrList = true;
    if (m_mMView)
        view()->bringSubviewToFront(m_mMView);
}

void MapViewController::enterDriverInfoCenterWithDic_withBool(const DriverInfo &driver, bool fromMap)
{
    SystemLog::log(lcOrdering(), QStringLiteral("***MapViewController enterDriverInfoCenterWithDic"));
    NavigationController *nav = navigationController();
    // A second pin tap while a page is already on its way in opens nothing more.
    if (!nav || nav->topViewController() != this)
        return;
    // Remembered so that returning from the centre restarts the map's animation only when the page
    // was opened from the map.
    m_mMapOrList = fromMap;
    auto *centre = new DriverCenterViewController(driver);
    centre->setHidesBottomBarWhenPushed(true);
    // Pushed without animation, and with the tab bar hidden for the centre.
    nav->pushViewController_animated(centre, false);
}

void MapViewController::messagedeal(const Notification &notification)
{
    // toString on an invalid object gives an empty text, so the log prints "(null)" for it
    // instead.
    const QString code = notification.object.toString();
    SystemLog::log(lcOrdering(), QStringLiteral("***MapViewController get countdownview message:%1")
                                     .arg(notification.object.isValid() ? code : QStringLiteral("(null)")));
    // Only the text "1" says dispatched; a number or another object says nothing.
    if (notification.object.typeId() != QMetaType::QString || code != QLatin1String("1"))
        return;
    if (TabBarController *tabs = tabBarController())
        tabs->setSelectedIndex(kOrdersTabIndex);
    // Back on the map, whichever view was in front before.
    if (SegmentedControl *segment = segmentedControl()) {
        segment->setSelectedSegmentIndex(0);
        UISegmentedControlSelectMap();
    }
}

void MapViewController::mapCheckVersionUpdate()
{
    SystemLog::log(lcOrdering(), QStringLiteral("***MapViewController mapCheckVersionUpdate"));
    DriverAPI::sharedInstance().fetchDictionary(
        this, VersionFile::url(), [this](const std::optional<QJsonDocument> &reply) {
            SystemLog::log(lcOrdering(), QStringLiteral("版本更新 dic = %1").arg(Json::describe(reply)));
            handleVersionReply(reply);
        });
}

void MapViewController::handleVersionReply(const std::optional<QJsonDocument> &reply)
{
    // Anything that is not a newer version, including a failed or non-JSON reply, ends here with
    // no alert.
    const VersionFile file = VersionFile::fromReply(reply);
    if (!file.isNewerThanInstalled())
        return;
    // The reply's version name is kept as the address the offer's button opens.
    m_mUpdateUrl = file.verName();
    // With no cancel title, the offer button is the only one and answers as index 0.
    auto *alert = new AlertView(file.offerTitle(), VersionFile::offerMessage(), this, QString(),
                                {VersionFile::offerButtonTitle()});
    alert->show();
}

void MapViewController::alertView_clickedButtonAtIndex(AlertView *, int buttonIndex)
{
    if (buttonIndex != 0)
        return;
    // An address that VersionFile does not accept is only logged, never opened.
    if (!VersionFile::isOpenableUpdateAddress(m_mUpdateUrl)) {
        SystemLog::log(lcOrdering(),
                       QStringLiteral("***MapViewController update address refused:%1").arg(m_mUpdateUrl));
        return;
    }
    UrlOpener::openURL(m_mUpdateUrl);
}

void MapViewController::reflashDriverListInfo()
{
    SystemLog::log(lcOrdering(), QStringLiteral("***MapViewController reflashDriverListInfo"));
    // The map reloads its drivers. The list catches up the next time the switch selects it.
    if (m_mMView)
        m_mMView->customDownloadDriverInfoWith();
}
