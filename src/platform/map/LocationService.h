// The customer's position, with a distance filter of our own that is a setting of the
// class as a whole: a fix closer than the filter to the last one passed on is dropped.
// Delegate calls come on the main thread.
#pragma once

#include "platform/map/GeoTypes.h"
#include "platform/map/MapAnnotation.h"
#include "platform/ui/core/WeakDelegate.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class PositionSource;

class LocationServiceDelegate
{
public:
    virtual ~LocationServiceDelegate() = default;
    virtual void didUpdateUserLocation(const UserLocation &) {}
    virtual void didStopLocatingUser() {}
    virtual void didFailToLocateUserWithError(const QString &) {}
};

class LocationService : public QObject
{
    Q_OBJECT
public:
    // Metres; 0 (the default) passes every fix.
    static void setDistanceFilter(double metres);
    static double distanceFilter();

    // The default source (see PositionSource.h), or the test's factory when one is set.
    LocationService();
    explicit LocationService(std::unique_ptr<PositionSource> source);
    ~LocationService() override;

    void setDelegate(LocationServiceDelegate *delegate) { m_delegate = delegate; }
    void startUserLocationService();
    void stopUserLocationService();
    bool isRunning() const { return m_running; }
    const UserLocation &userLocation() const { return m_userLocation; }
    PositionSource *source() const { return m_source.get(); }

    // Tests: every LocationService made with the default constructor from now on gets
    // its source from this factory (an empty function restores the system's).
    using SourceFactory = std::function<std::unique_ptr<PositionSource>()>;
    static void setDefaultSourceFactoryForTesting(SourceFactory factory);

private:
    void onFix(CLLocationCoordinate2D fix);
    void onFailure(const QString &reason);

    std::unique_ptr<PositionSource> m_source;
    WeakDelegate<LocationServiceDelegate> m_delegate;
    UserLocation m_userLocation;
    std::optional<CLLocationCoordinate2D> m_lastPassed;
    bool m_running = false;
};
