// "司机位置": the map with the one driver of a current order, asked for when the screen
// opens and every DriverRefreshSeconds while it is on its navigation stack. The map
// stays centred on the customer's last known position; replies move only the pin.
#pragma once

#include "platform/foundation/Timer.h"
#include "platform/map/MapView.h"
#include "platform/map/MapViewDelegate.h"
#include "platform/ui/navigation/ViewController.h"

#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <memory>
#include <optional>
#include <vector>

class DriverAnnotation;

class LocationViewController : public ViewController, public MapViewDelegate
{
    Q_OBJECT
public:
    explicit LocationViewController(QObject *parent = nullptr);
    ~LocationViewController() override;

    // Keeps the order record, centres the map, asks at once and starts the refresh.
    void setGPSInfo(const QJsonObject &order);
    void moveToMapViewCenter(CLLocationCoordinate2D center);
    void customDownloadOneDriverInfoWithLocation();
    void customBeginAnnimation();
    void handleBackItem();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void didMoveToParentViewController(ViewController *parent) override;

    AnnotationView *mapView_viewForAnnotation(MapView *mapView, MapAnnotation *annotation) override;
    void mapView_didAddAnnotationViews(MapView *mapView, const QList<AnnotationView *> &views) override;

    MapView *lMapView() const { return m_lMapView; }
    QJsonObject lDriverTable() const { return m_lDriverTable; }
    QJsonObject cDriversInfoArr() const { return m_cDriversInfoArr; }
    QList<DriverAnnotation *> cAnnotations() const;
    bool isRefreshing() const;

private:
    void applyPosition(quint64 sequence, const std::optional<QJsonDocument> &reply);
    void placePin();
    void removePins();
    void stopRefresh();

    QPointer<MapView> m_lMapView;
    QJsonObject m_lDriverTable;
    QJsonObject m_cDriversInfoArr;
    std::vector<std::unique_ptr<DriverAnnotation>> m_cAnnotations;
    QPointer<Timer> m_cDriverGpsTimer;
    // The driver's photo, fetched once; the default picture until it comes.
    QImage m_photo;
    // The last position a reply gave; none before the first one that had it.
    std::optional<CLLocationCoordinate2D> m_driverPosition;
    quint64 m_sentSequence = 0;
    quint64 m_shownSequence = 0;
};
