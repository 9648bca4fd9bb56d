/*
 * Shows the driver of a current order on a map and keeps the pin up to date. setGPSInfo keeps the
 * order record, centres the map on the customer's own location and starts loading the driver's
 * photo. It then asks for the driver's position at once and again on a repeating Timer every
 * DriverRefreshSeconds. Each request is numbered; applyPosition drops a reply older than the last
 * one shown, keeps the last known position, and has placePin create the single DriverAnnotation or
 * update it in place. m_cAnnotations owns the pin while the map holds raw pointers; the timer
 * stops when the screen leaves its parent or is destroyed.
 */
#include "orders/LocationViewController.h"

#include "config/Settings.h"
#include "model/DriverInfo.h"
#include "net/DriverAPI.h"
#include "net/HtmlObject.h"
#include "orders/OrdersLog.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/SystemLog.h"
#include "platform/foundation/Timer.h"
#include "platform/map/MapView.h"
#include "platform/ui/core/Screen.h"
#include "platform/ui/core/View.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/navigation/NavigationItem.h"
#include "ui/BackBarItem.h"
#include "ui/DriverAnnotation.h"
#include "ui/DriverAnnotationView.h"
#include "ui/PhotoLoader.h"

LocationViewController::LocationViewController(QObject *parent) : ViewController(parent)
{
    setTitle(QStringLiteral("司机位置"));
    // Fills the screen's height less 64 points, at a fixed width of 320.
    m_lMapView = new MapView(QRectF(0, 0, 320, Screen::mainScreen().bounds().height() - 64));
    m_lMapView->setDelegate(this);
    view()->addSubview(m_lMapView);
}

LocationViewController::~LocationViewController()
{
    // The timer is stopped so nothing more is asked for, and the map drops the pins before
    // m_cAnnotations, which owns them, deletes them.
    stopRefresh();
    removePins();
}

void LocationViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    setEdgesForExtendedLayout(RectEdge::None);
    BackBarItem::install(this, [this] { handleBackItem(); });
}

void LocationViewController::handleBackItem()
{
    if (NavigationController *nav = navigationController())
        nav->popViewControllerAnimated(true);
}

void LocationViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    // Removing and re-adding any existing pin on each appearance replays its drop-in.
    customBeginAnnimation();
}

void LocationViewController::didMoveToParentViewController(ViewController *parent)
{
    ViewController::didMoveToParentViewController(parent);
    // Off the stack the screen only waits to be deleted: it asks for nothing more.
    if (!parent)
        stopRefresh();
}

void LocationViewController::stopRefresh()
{
    if (m_cDriverGpsTimer) {
        m_cDriverGpsTimer->invalidate();
        m_cDriverGpsTimer->deleteLater();
        // Cleared, so isRefreshing is false afterwards and a second call does nothing.
        m_cDriverGpsTimer = nullptr;
    }
}

bool LocationViewController::isRefreshing() const
{
    return m_cDriverGpsTimer && m_cDriverGpsTimer->isValid();
}

QList<DriverAnnotation *> LocationViewController::cAnnotations() const
{
    QList<DriverAnnotation *> out;
    for (const auto &a : m_cAnnotations)
        out.append(a.get());
    return out;
}

void LocationViewController::setGPSInfo(const QJsonObject &order)
{
    m_lDriverTable = order;
    // The centre is the customer's location, not the driver's, and position replies don't move it.
    const Location here = DriverAPI::sharedInstance().dLocation();
    moveToMapViewCenter(CLLocationCoordinate2D{here.latitude(), here.longitude()});

    const QString photoPath = Json::text(order, QStringLiteral("driverPhotoUrl"));
    // Without a download m_photo stays null and the pin uses the default picture.
    if (PhotoLoader::wantsDownload(photoPath)) {
        PhotoLoader::load(photoPath, QStringLiteral("****LOAD DRIVER PIC:"), this, [this](const QImage &photo) {
            if (photo.isNull())
                return;
            m_photo = photo;
            // The pin is built once from its record: a new photo needs a new pin.
            if (m_driverPosition)
                placePin();
        });
    }

    customDownloadOneDriverInfoWithLocation();
    // Stopped first, so calling setGPSInfo again leaves one timer rather than two.
    stopRefresh();
    m_cDriverGpsTimer = new Timer(this);
    m_cDriverGpsTimer->scheduleWithTimeInterval(DriverRefreshSeconds, true,
                                                [this] { customDownloadOneDriverInfoWithLocation(); });
}

void LocationViewController::moveToMapViewCenter(CLLocationCoordinate2D center)
{
    MKCoordinateRegion region;
    region.center = center;
    // A span of 0.01 degrees of latitude and of longitude; setRotation(0) then clears any
    // rotation.
    region.span = MKCoordinateSpan{0.01, 0.01};
    m_lMapView->setRegion_animated(region, true);
    m_lMapView->setRotation(0);
}

void LocationViewController::customDownloadOneDriverInfoWithLocation()
{
    SystemLog::log(lcOrders(), QStringLiteral("***OrderViewController customEnterMapViewForDriverLocation"));
    DriverAPI &api = DriverAPI::sharedInstance();
    // The driver is named by the driverBh of the order record kept by setGPSInfo.
    const QString url = HtmlObject::newGenerateCurrentOrderDriverGPSWithVer_driverBh_tel_protocol(
        ClientVersion, Json::identifier(m_lDriverTable, QStringLiteral("driverBh")), api.dClientTel(), api.dProcotol());
    // Numbers start at 1, so the first reply passes the check against m_shownSequence, which
    // starts at 0.
    const quint64 sequence = ++m_sentSequence;
    api.fetchDictionary(this, url, [this, sequence](const std::optional<QJsonDocument> &reply) {
        SystemLog::log(lcOrders(), QStringLiteral("获取经纬度坐标 = %1").arg(Json::describe(reply)));
        applyPosition(sequence, reply);
    });
}

void LocationViewController::applyPosition(quint64 sequence, const std::optional<QJsonDocument> &reply)
{
    // Replies may overtake each other; an older position never replaces a newer one.
    if (sequence < m_shownSequence)
        return;
    m_shownSequence = sequence;
    // A missing or non-object reply becomes an empty object and still replaces m_cDriversInfoArr.
    const QJsonObject answer = (reply && reply->isObject()) ? reply->object() : QJsonObject();
    m_cDriversInfoArr = answer;
    // A position needs both keys; one alone is ignored.
    if (answer.contains(QStringLiteral("lat")) && answer.contains(QStringLiteral("lon"))) {
        // Single precision, as the driver record keeps positions.
        const float lat = Json::floatValue(answer, QStringLiteral("lat"));
        const float lon = Json::floatValue(answer, QStringLiteral("lon"));
        m_driverPosition = CLLocationCoordinate2D{double(lat), double(lon)};
    }
    // Without a position the pin stays where the last reply put it.
    if (m_driverPosition)
        placePin();
}

void LocationViewController::removePins()
{
    if (m_lMapView) {
        const QList<DriverAnnotation *> pins = cAnnotations();
        m_lMapView->removeAnnotations(QList<MapAnnotation *>(pins.cbegin(), pins.cend()));
    }
    m_cAnnotations.clear();
}

void LocationViewController::placePin()
{
    const QJsonObject &o = m_lDriverTable;
    const QImage photo = m_photo.isNull() ? Bundle::imageNamed(QStringLiteral("driver_default.png")) : m_photo;
    // Built from the order record kept by setGPSInfo, with the position of the latest reply that
    // had one.
    const DriverInfo driver(
        photo, Json::text(o, QStringLiteral("driverName")), QStringLiteral("5"),
        Json::floatValue(o, QStringLiteral("driverLevel")), Json::text(o, QStringLiteral("drivingExper")),
        Json::integerValue(o, QStringLiteral("daijiaCount")), Json::text(o, QStringLiteral("distance")),
        Json::text(o, QStringLiteral("driverTel")), float(m_driverPosition->latitude),
        float(m_driverPosition->longitude), Json::identifier(o, QStringLiteral("driverBh")));
    // The driver's pin is kept across replies: it moves and shows the newer record.
    if (!m_cAnnotations.empty()) {
        // The vector never holds more than one pin, as one is only pushed when it is empty.
        DriverAnnotation *pin = m_cAnnotations.front().get();
        pin->setDDriverInfo(driver);
        pin->setCoordinate(*m_driverPosition);
        // When viewForAnnotation gives no view, or one of another class, only the pin itself is
        // updated.
        if (auto *view = dynamic_cast<DriverAnnotationView *>(m_lMapView->viewForAnnotation(pin)))
            view->setDDriverInf(driver);
        m_lMapView->annotationDidMove(pin);
        return;
    }
    // First position: the pin is created, owned by the vector, and handed to the map as a raw
    // pointer.
    m_cAnnotations.push_back(std::make_unique<DriverAnnotation>(driver));
    m_lMapView->addAnnotations({m_cAnnotations.back().get()});
}

void LocationViewController::customBeginAnnimation()
{
    if (!m_lMapView || m_cAnnotations.empty())
        return;
    const QList<DriverAnnotation *> list = cAnnotations();
    const QList<MapAnnotation *> pins(list.cbegin(), list.cend());
    // The same pins are removed and re-added so the map reports their views again and they drop in
    // anew.
    m_lMapView->removeAnnotations(pins);
    m_lMapView->addAnnotations(pins);
}

AnnotationView *LocationViewController::mapView_viewForAnnotation(MapView *, MapAnnotation *annotation)
{
    auto *driver = dynamic_cast<DriverAnnotation *>(annotation);
    // Only driver pins get a view from here; for any other annotation this returns null.
    if (!driver)
        return nullptr;
    auto *pin = new DriverAnnotationView(annotation, QStringLiteral("driverAnnotation"));
    pin->setCanShowCallout(false);
    SystemLog::log(lcOrders(), QStringLiteral("DRIVER NAME2:%1").arg(driver->dDriverInfo().dDriverName()));
    return pin;
}

void LocationViewController::mapView_didAddAnnotationViews(MapView *, const QList<AnnotationView *> &views)
{
    // Every view the map adds drops in, including views for pins that customBeginAnnimation
    // re-adds.
    DriverAnnotationView::dropIn(views);
}
