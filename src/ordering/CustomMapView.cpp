/*
 * Shows the first tab's map with the customer's position, pins of nearby drivers, an address
 * banner, and buttons to recentre the map and to call the hotline. A location fix that moved far
 * enough, the locate button and a long press all go through
 * customDownloadDriverInfoAndUserAddress_WithCoordinate. It fetches the drivers and the
 * reverse-geocoded address for that coordinate, and ownPosition tells the handlers whether it was
 * the customer's own place. Driver and point annotations are owned here through unique_ptr while
 * the map holds only pointers, so each must leave the map before it is destroyed. Tapping a driver
 * pin hands that driver to m_cDelegate.
 */
#include "ordering/CustomMapView.h"

#include "config/Settings.h"
#include "net/DriverAPI.h"
#include "net/HtmlObject.h"
#include "net/RunTimeShare.h"
#include "ordering/OrderingLog.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemLog.h"
#include "platform/foundation/UrlOpener.h"
#include "platform/map/GeoMath.h"
#include "platform/map/MapView.h"
#include "platform/map/PinAnnotationView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/core/Font.h"
#include "platform/ui/core/Image.h"
#include "ui/DriverAnnotation.h"
#include "ui/DriverAnnotationView.h"

#include <QJsonObject>

#include <cmath>
#include <map>

namespace {

const QString kAddressPending = QStringLiteral("当前位置：正在获取中");
const QString kDriverReuseId = QStringLiteral("driverAnnotation");

// Raw pointers for the map's calls; ownership stays with the owning container.
QList<MapAnnotation *> asAnnotations(const auto &owned)
{
    QList<MapAnnotation *> list;
    for (const auto &a : owned)
        list.append(a.get());
    return list;
}

// The address of an "OK" reply; null for any other reply, also an "OK" one that
// carries no text address (there would be nothing to show or post).
QString addressOf(const std::optional<QJsonDocument> &reply)
{
    if (!reply || !reply->isObject())
        return QString();
    const QJsonObject o = reply->object();
    if (Json::text(o, QStringLiteral("status")) != QLatin1String("OK"))
        return QString();
    return Json::text(Json::object(o, QStringLiteral("result")), QStringLiteral("formatted_address"));
}

} // namespace

CustomMapView::CustomMapView(const QRectF &frame) : View(frame)
{
    m_cMapView = new MapView(frame);
    m_cMapView->setDelegate(this);
    addSubview(m_cMapView);
    m_cMapView->setShowsUserLocation(true);

    m_cMapLocService = std::make_unique<LocationService>();
    // A 5-metre filter set through a static call; the much larger threshold that triggers
    // refetching is applied in didUpdateUserLocation.
    LocationService::setDistanceFilter(5.0);
    m_cMapLocService->setDelegate(this);
    m_cMapLocService->startUserLocationService();

    // The banner spans the screen width, rounded, but is at least 100 points wide, so a zero or
    // tiny size still leaves room.
    double width = std::round(RunTimeShare::sharedInstance().getMainRect().width());
    if (width < 100)
        width = 100;
    m_userAddressLab = new Label(QRectF(0, 0, width, 20));
    m_userAddressLab->setText(kAddressPending);
    m_userAddressLab->setFont(Font::boldSystemFontOfSize(14));
    m_userAddressLab->setTextColor(Qt::white);
    m_userAddressLab->setBackgroundColor(QColor(66, 66, 66, qRound(0.8 * 255)));
    addSubview(m_userAddressLab);

    // Placed at the bottom right, 80 points above the lower edge; the call button mirrors it on
    // the left.
    m_locationBtn = new Button(ButtonType::System, QRectF(255, frame.height() - 80, 60, 50));
    m_locationBtn->setBackgroundImage_forState(Image::imageNamed(QStringLiteral("map_coor.png")), ControlState::Normal);
    m_locationBtn->addAction(ControlEvent::TouchUpInside, [this]() { handleLocationBtnPress(); });
    addSubview(m_locationBtn);

    m_callBtn = new Button(ButtonType::System, QRectF(20, frame.height() - 80, 80, 50));
    m_callBtn->setTitle_forState(QStringLiteral("呼叫客服"), ControlState::Normal);
    m_callBtn->titleLabel()->setNumberOfLines(2);
    // Centred right of the icon (see the driver centre's buttons for why content insets).
    m_callBtn->setContentEdgeInsets(EdgeInsets{5, 35, 5, 5});
    m_callBtn->setBackgroundImage_forState(Image::imageNamed(QStringLiteral("map_servicer.png")), ControlState::Normal);
    // The icon spans x 8 to 38, which the 35-point left inset keeps clear of the title.
    auto *icon = new ImageView(QRectF(8, 10, 30, 30));
    icon->setImage(Image::imageNamed(QStringLiteral("map_user.png")));
    m_callBtn->addSubview(icon);
    m_callBtn->addAction(ControlEvent::TouchUpInside, [this]() { handleCallBtnPress(); });
    addSubview(m_callBtn);
}

CustomMapView::~CustomMapView()
{
    // The map does not own annotations: take them off before they go.
    m_cMapLocService->setDelegate(nullptr);
    // Both delegates are detached before the removals, so no callback reaches this view while it
    // is torn down.
    m_cMapView->setDelegate(nullptr);
    removeDriverAnnotations();
    removePointAnnotations();
}

QList<DriverAnnotation *> CustomMapView::cAnnotations() const
{
    QList<DriverAnnotation *> list;
    for (const auto &a : m_cAnnotations)
        list.append(a.get());
    return list;
}

// Empty until a long press has created the point list.
QList<PointAnnotation *> CustomMapView::cPointAnnotations() const
{
    QList<PointAnnotation *> list;
    if (m_cPointAnnotations)
        for (const auto &a : *m_cPointAnnotations)
            list.append(a.get());
    return list;
}

void CustomMapView::customBeginAnnimation()
{
    // Taking all driver pins off and putting them back adds their views again, so they go through
    // mapView_didAddAnnotationViews and drop in once more.
    const QList<MapAnnotation *> all = asAnnotations(m_cAnnotations);
    m_cMapView->removeAnnotations(all);
    m_cMapView->addAnnotations(all);
}

void CustomMapView::deleteAllDriversInfo()
{
    // Only takes the pins off the map. They stay owned in m_cAnnotations, so customBeginAnnimation
    // can show them again.
    if (!m_cAnnotations.empty())
        m_cMapView->removeAnnotations(asAnnotations(m_cAnnotations));
}

void CustomMapView::customDownloadDriverInfoWith()
{
    // Before the first fix there is no position of the customer's: asking for drivers
    // at 0/0 would empty the map for nothing.
    if (!m_cLastUserLocation) {
        SystemLog::log(lcOrdering(), QStringLiteral("尚未定位, 不刷新司机"));
        return;
    }
    customDownloadDriverInfoAndUserAddress_WithCoordinate(true, *m_cLastUserLocation);
}

void CustomMapView::customDownloadDriverInfoAndUserAddress_WithCoordinate(bool ownPosition,
                                                                          CLLocationCoordinate2D coordinate)
{
    customDownloadDriverInfo_WithCoordinate(ownPosition, coordinate);
    customUserAddress_WithCoordinate(ownPosition, coordinate);
}

void CustomMapView::customDownloadDriverInfo_WithCoordinate(bool ownPosition, CLLocationCoordinate2D coordinate)
{
    DriverAPI &api = DriverAPI::sharedInstance();
    const bool signedIn = RunTimeShare::sharedInstance().isLoginIn();
    // When signed out, the phone and protocol are empty and the stat argument is 1 instead of 2.
    // Six drivers are asked for, and the coordinate is narrowed to float.
    const QString url = HtmlObject::newGenerateNearByDriversWithVer_tel_lat_lon_qty_stat_protocol(
        ClientVersion, signedIn ? api.dClientTel() : QString(), float(coordinate.latitude), float(coordinate.longitude),
        6, signedIn ? 2 : 1, signedIn ? api.dProcotol() : QString());
    api.fetchDrivers(this, url, [this, ownPosition](const std::optional<QList<DriverInfo>> &drivers) {
        handleDrivers(ownPosition, drivers);
    });
}

void CustomMapView::handleDrivers(bool ownPosition, const std::optional<QList<DriverInfo>> &drivers)
{
    // A failed fetch counts as no drivers, so every driver pin leaves the map.
    m_cDriversInfoArr = drivers.value_or(QList<DriverInfo>());
    // Back at the customer's own position the long-press pin is cleared; for a long press it stays
    // until the new address replaces it.
    if (ownPosition)
        removePointAnnotations();
    // The pins of drivers still present are kept (moved, their cards refreshed); only
    // the gone ones leave and only the new ones are made, and drop.
    std::map<QString, std::unique_ptr<DriverAnnotation>> present;
    std::vector<std::unique_ptr<DriverAnnotation>> gone;
    for (auto &a : m_cAnnotations) {
        const QString key = a->dDriverInfo().dDriverBh();
        // A pin with no driver number, or a second pin for a number already seen, cannot be
        // matched, so it goes.
        if (!key.isEmpty() && !present.count(key))
            present.emplace(key, std::move(a));
        else
            gone.push_back(std::move(a));
    }
    m_cAnnotations.clear();
    QList<MapAnnotation *> added;
    // Example: old pins for A and B, reply with B and C. B keeps its pin and moves, C gets a new
    // pin that drops in, and A leaves. If the reply names B twice, the second B finds no pin left
    // and gets a new one.
    for (const DriverInfo &d : *m_cDriversInfoArr) {
        std::unique_ptr<DriverAnnotation> kept;
        if (const auto it = present.find(d.dDriverBh()); it != present.end()) {
            kept = std::move(it->second);
            present.erase(it);
        }
        if (kept) {
            kept->setDDriverInfo(d);
            kept->setCoordinate(CLLocationCoordinate2D{double(d.dDriverLat()), double(d.dDriverLon())});
            // The view exists only for an annotation the map currently shows; otherwise the cast
            // yields null and only the data is refreshed.
            if (auto *view = dynamic_cast<DriverAnnotationView *>(m_cMapView->viewForAnnotation(kept.get())))
                view->setDDriverInf(d);
            m_cMapView->annotationDidMove(kept.get());
            m_cAnnotations.push_back(std::move(kept));
        } else {
            m_cAnnotations.push_back(std::make_unique<DriverAnnotation>(d));
            added.append(m_cAnnotations.back().get());
        }
    }
    // Old pins whose drivers the reply did not name.
    for (auto &rest : present)
        gone.push_back(std::move(rest.second));
    QList<MapAnnotation *> leaving;
    for (const auto &a : gone)
        leaving.append(a.get());
    // Removed from the map while gone still owns them; they are destroyed only when gone leaves
    // scope at the end.
    m_cMapView->removeAnnotations(leaving);
    m_cMapView->addAnnotations(added);
}

void CustomMapView::customUserAddress_WithCoordinate(bool ownPosition, CLLocationCoordinate2D coordinate)
{
    // The URL gets the coordinate narrowed to float. The handler gets the full coordinate, so the
    // answer is stored for the point asked about even if the customer has moved meanwhile.
    const QString url = HtmlObject::generateAddressWithLat_lon(float(coordinate.latitude), float(coordinate.longitude));
    DriverAPI::sharedInstance().fetchDictionary(
        this, url, [this, ownPosition, coordinate](const std::optional<QJsonDocument> &reply) {
            handleAddress(ownPosition, coordinate, reply);
        });
}

void CustomMapView::handleAddress(bool ownPosition, CLLocationCoordinate2D coordinate,
                                  const std::optional<QJsonDocument> &reply)
{
    const QString address = addressOf(reply);
    // On failure the banner and the shared location keep their previous values.
    if (address.isNull()) {
        SystemLog::log(lcOrdering(), QStringLiteral("编码地理位置失败"));
        return;
    }
    SystemLog::log(lcOrdering(), QStringLiteral("编码地理位置：%1").arg(address));
    DriverAPI &api = DriverAPI::sharedInstance();
    api.setDLocationStr(address);
    // For a long press too, the shared location becomes the pressed point rather than the
    // customer's fix.
    api.setDLocation(Location(coordinate.latitude, coordinate.longitude));
    m_userAddressLab->setText(QStringLiteral("当前位置：%1").arg(address));
    NotificationCenter::defaultCenter().postNotificationName(kUpdateUserLocationNotification, QVariant(),
                                                             {{QStringLiteral("address"), address}});
    // For a pressed point, the single point pin is replaced by one at that point, titled with its
    // address.
    if (!ownPosition) {
        removePointAnnotations();
        auto point = std::make_unique<PointAnnotation>(coordinate);
        point->setTitle(address);
        if (!m_cPointAnnotations)
            m_cPointAnnotations.emplace();
        m_cPointAnnotations->push_back(std::move(point));
        m_cMapView->addAnnotations(asAnnotations(*m_cPointAnnotations));
    }
}

void CustomMapView::removeDriverAnnotations()
{
    if (m_cAnnotations.empty())
        return;
    m_cMapView->removeAnnotations(asAnnotations(m_cAnnotations));
    m_cAnnotations.clear();
}

void CustomMapView::removePointAnnotations()
{
    // Nothing to remove before the first long press creates the list.
    if (!m_cPointAnnotations || m_cPointAnnotations->empty())
        return;
    m_cMapView->removeAnnotations(asAnnotations(*m_cPointAnnotations));
    m_cPointAnnotations->clear();
}

void CustomMapView::moveToMapViewCenter(CLLocationCoordinate2D coordinate)
{
    // Animates to a span of 0.05 degrees of latitude and longitude, then resets the map's rotation
    // to 0.
    m_cMapView->setRegion_animated(MKCoordinateRegion{coordinate, MKCoordinateSpan{0.05, 0.05}}, true);
    SystemLog::log(lcOrdering(), QStringLiteral("***MAP LONG :%1;LAT:%2;")
                                     .arg(coordinate.longitude, 0, 'f', 6)
                                     .arg(coordinate.latitude, 0, 'f', 6));
    m_cMapView->setRotation(0);
}

void CustomMapView::handleLocationBtnPress()
{
    // Without a fix the button only logs.
    if (!m_cLastUserLocation) {
        SystemLog::log(lcOrdering(), QStringLiteral("尚未定位, 定位按钮不发请求"));
        return;
    }
    const CLLocationCoordinate2D here = *m_cLastUserLocation;
    moveToMapViewCenter(here);
    customDownloadDriverInfoAndUserAddress_WithCoordinate(true, here);
}

void CustomMapView::handleCallBtnPress()
{
    auto *sheet = new ActionSheet(QStringLiteral("拨打电话"), this, QStringLiteral("关闭"),
                                  QStringLiteral("客服电话:%1").arg(HotlineNumber));
    sheet->showInView(this);
}

void CustomMapView::actionSheet_clickedButtonAtIndex(ActionSheet *, int buttonIndex)
{
    // Only button 0 dials, with dashes stripped so the tel URL carries digits only.
    if (buttonIndex != 0)
        return;
    QString number = HotlineNumber;
    number.remove(QLatin1Char('-'));
    UrlOpener::openURL(QStringLiteral("tel://%1").arg(number));
}

AnnotationView *CustomMapView::mapView_viewForAnnotation(MapView *, MapAnnotation *annotation)
{
    auto *driver = dynamic_cast<DriverAnnotation *>(annotation);
    // Any other annotation, the point pin included, gets no custom view here.
    if (!driver)
        return nullptr;
    // A new view each time, with no callout.
    auto *view = new DriverAnnotationView(annotation, kDriverReuseId);
    view->setCanShowCallout(false);
    SystemLog::log(lcOrdering(), QStringLiteral("DRIVER NAME1:%1").arg(driver->dDriverInfo().dDriverName()));
    return view;
}

void CustomMapView::mapView_didAddAnnotationViews(MapView *, const QList<AnnotationView *> &views)
{
    // Every added view goes to dropIn. Pins kept in handleDrivers are not added again, so they do
    // not drop.
    DriverAnnotationView::dropIn(views);
}

void CustomMapView::mapView_didSelectAnnotationView(MapView *, AnnotationView *view)
{
    SystemLog::log(lcOrdering(), QStringLiteral("Did select annoation view"));
    // Only a driver pin reaches the delegate, with fromMap true; with no delegate set, the tap is
    // only logged.
    if (auto *driver = dynamic_cast<DriverAnnotationView *>(view)) {
        SystemLog::log(lcOrdering(), QStringLiteral("Driver annotation view"));
        if (m_cDelegate)
            m_cDelegate->enterDriverInfoCenterWithDic_withBool(driver->dDriverInf(), true);
    } else if (dynamic_cast<PinAnnotationView *>(view)) {
        SystemLog::log(lcOrdering(), QStringLiteral("Pin annotation view"));
    } else {
        SystemLog::log(lcOrdering(), QStringLiteral("Other view"));
    }
}

void CustomMapView::mapView_didDeselectAnnotationView(MapView *, AnnotationView *)
{
    SystemLog::log(lcOrdering(), QStringLiteral("Did deselect annotation view"));
}

void CustomMapView::mapview_onLongClick(MapView *, CLLocationCoordinate2D coordinate)
{
    SystemLog::log(lcOrdering(), QStringLiteral("On long click  ---  lat:%1,lon:%2")
                                     .arg(coordinate.latitude, 0, 'f', 6)
                                     .arg(coordinate.longitude, 0, 'f', 6));
    // With ownPosition false, drivers are fetched around the pressed point, and once its address
    // arrives a point pin marks it.
    customDownloadDriverInfoAndUserAddress_WithCoordinate(false, coordinate);
}

void CustomMapView::didUpdateUserLocation(const UserLocation &userLocation)
{
    const CLLocationCoordinate2D fix = userLocation.location();
    // The first fix always passes; later fixes pass only when farther than CountingDistanceMeters
    // from the last accepted one. A fix at exactly that distance, or one whose distance is not a
    // number, is ignored and not stored, so small steps add up against the same origin.
    if (m_cLastUserLocation && !(GeoDistanceMeters(*m_cLastUserLocation, fix) > CountingDistanceMeters))
        return;
    SystemLog::log(lcOrdering(), QStringLiteral("更新位置: 移动距离大于500米"));
    // Stored before fetching, so the locate button and customDownloadDriverInfoWith use this fix.
    m_cLastUserLocation = fix;
    DriverAPI::sharedInstance().setDLocation(Location(fix.latitude, fix.longitude));
    m_cMapView->updateUserLocation(fix);
    moveToMapViewCenter(fix);
    customDownloadDriverInfoAndUserAddress_WithCoordinate(true, fix);
}

void CustomMapView::didStopLocatingUser()
{
    // Only logged; the last accepted fix stays in use.
    SystemLog::log(lcOrdering(), QStringLiteral("停止定位"));
}

void CustomMapView::didFailToLocateUserWithError(const QString &)
{
    // Only logged; the last accepted fix, if any, stays in use.
    SystemLog::log(lcOrdering(), QStringLiteral("定位失败"));
}
