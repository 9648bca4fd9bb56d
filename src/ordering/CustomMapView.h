// The map mode of the first tab: the customer's position, the drivers near it as pins,
// the address of the point in a bar at the top, a location button and a hotline button.
// It decides which position fixes count and is the only writer of the live session's
// position and address.
#pragma once

#include "model/DriverInfo.h"
#include "ordering/CustomMapAndTableProtocol.h"
#include "platform/map/LocationService.h"
#include "platform/map/MapViewDelegate.h"
#include "platform/ui/core/View.h"
#include "platform/ui/dialogs/ActionSheet.h"

#include <QJsonDocument>
#include <QList>

#include <memory>
#include <optional>
#include <vector>

class Button;
class DriverAnnotation;
class Label;
class MapView;
class PointAnnotation;

class CustomMapView : public View, public MapViewDelegate, public LocationServiceDelegate, public ActionSheetDelegate
{
    Q_OBJECT
public:
    explicit CustomMapView(const QRectF &frame);
    ~CustomMapView() override;

    CustomMapAndTableProtocol *cDelegate() const { return m_cDelegate; }
    void setCDelegate(CustomMapAndTableProtocol *delegate) { m_cDelegate = delegate; }
    std::optional<CLLocationCoordinate2D> cLastUserLocation() const { return m_cLastUserLocation; }
    void setCLastUserLocation(const std::optional<CLLocationCoordinate2D> &location) { m_cLastUserLocation = location; }
    std::optional<QList<DriverInfo>> cDriversInfoArr() const { return m_cDriversInfoArr; }
    void setCDriversInfoArr(const std::optional<QList<DriverInfo>> &list) { m_cDriversInfoArr = list; }

    void customBeginAnnimation();
    void deleteAllDriversInfo();
    void customDownloadDriverInfoWith();
    void customDownloadDriverInfoAndUserAddress_WithCoordinate(bool ownPosition, CLLocationCoordinate2D coordinate);
    void customDownloadDriverInfo_WithCoordinate(bool ownPosition, CLLocationCoordinate2D coordinate);
    void customUserAddress_WithCoordinate(bool ownPosition, CLLocationCoordinate2D coordinate);
    void moveToMapViewCenter(CLLocationCoordinate2D coordinate);
    void handleLocationBtnPress();
    void handleCallBtnPress();

    // The distance beyond which a fix counts again, in metres (exactly this far does not).
    static constexpr double CountingDistanceMeters = 500.0;

    // MapViewDelegate
    AnnotationView *mapView_viewForAnnotation(MapView *mapView, MapAnnotation *annotation) override;
    void mapView_didAddAnnotationViews(MapView *mapView, const QList<AnnotationView *> &views) override;
    void mapView_didSelectAnnotationView(MapView *mapView, AnnotationView *view) override;
    void mapView_didDeselectAnnotationView(MapView *mapView, AnnotationView *view) override;
    void mapview_onLongClick(MapView *mapView, CLLocationCoordinate2D coordinate) override;

    // LocationServiceDelegate
    void didUpdateUserLocation(const UserLocation &userLocation) override;
    void didStopLocatingUser() override;
    void didFailToLocateUserWithError(const QString &error) override;

    // ActionSheetDelegate
    void actionSheet_clickedButtonAtIndex(ActionSheet *actionSheet, int buttonIndex) override;

    // The two completions, on the main thread.
    void handleDrivers(bool ownPosition, const std::optional<QList<DriverInfo>> &drivers);
    void handleAddress(bool ownPosition, CLLocationCoordinate2D coordinate, const std::optional<QJsonDocument> &reply);

    MapView *cMapView() const { return m_cMapView; }
    LocationService *cMapLocService() const { return m_cMapLocService.get(); }
    QList<DriverAnnotation *> cAnnotations() const;
    QList<PointAnnotation *> cPointAnnotations() const;
    Label *userAddressLab() const { return m_userAddressLab; }
    Button *locationButton() const { return m_locationBtn; }
    Button *callButton() const { return m_callBtn; }

private:
    void removeDriverAnnotations();
    void removePointAnnotations();

    MapView *m_cMapView = nullptr;
    std::unique_ptr<LocationService> m_cMapLocService;
    std::optional<CLLocationCoordinate2D> m_cLastUserLocation;
    std::optional<QList<DriverInfo>> m_cDriversInfoArr;
    std::vector<std::unique_ptr<DriverAnnotation>> m_cAnnotations;
    std::optional<std::vector<std::unique_ptr<PointAnnotation>>> m_cPointAnnotations;
    Label *m_userAddressLab = nullptr;
    Button *m_locationBtn = nullptr;
    Button *m_callBtn = nullptr;
    CustomMapAndTableProtocol *m_cDelegate = nullptr;
};
