/*
 * Wraps a position source. Fixes arrive by signal, are checked for range and thinned by the
 * process-wide distance filter, then are stored in the user location and passed to the delegate.
 * Failures are logged and passed on. Start and stop toggle the running flag that gates fixes. A
 * service with no source reports its failure on a later turn of the main queue.
 */
#include "platform/map/LocationService.h"

#include "platform/foundation/MainQueue.h"
#include "platform/foundation/SystemLog.h"
#include "platform/map/GeoMath.h"
#include "platform/map/MapLog.h"
#include "platform/map/PositionSource.h"

#include <cmath>

namespace {
// Shared by every service; 0 means no filtering.
double g_distanceFilter = 0;

// A function-local static, so the factory exists on first use whatever order other statics start
// in.
LocationService::SourceFactory &testFactory()
{
    static LocationService::SourceFactory factory;
    return factory;
}

std::unique_ptr<PositionSource> defaultSource()
{
    // An empty std::function tests false, so clearing the factory falls back to the Qt source.
    if (testFactory())
        return testFactory()();
    return std::make_unique<QtPositionSource>();
}
} // namespace

void LocationService::setDistanceFilter(double metres)
{
    // Negative, zero, NaN or infinite distances all turn the filter off.
    g_distanceFilter = std::isfinite(metres) && metres > 0 ? metres : 0;
}

double LocationService::distanceFilter()
{
    return g_distanceFilter;
}

void LocationService::setDefaultSourceFactoryForTesting(SourceFactory factory)
{
    testFactory() = std::move(factory);
}

LocationService::LocationService() : LocationService(defaultSource()) {}

LocationService::LocationService(std::unique_ptr<PositionSource> source) : m_source(std::move(source))
{
    // A null source leaves nothing connected; starting the service then reports a failure.
    if (!m_source)
        return;
    // A source on another thread is heard on the main thread (where this service lives).
    connect(m_source.get(), &PositionSource::positionUpdated, this, &LocationService::onFix);
    connect(m_source.get(), &PositionSource::failed, this, &LocationService::onFailure);
}

LocationService::~LocationService()
{
    // Only a running service has started its source, so only then is the source stopped.
    if (m_running && m_source)
        m_source->stopUpdates();
}

void LocationService::startUserLocationService()
{
    if (m_running)
        return;
    if (!m_source) {
        // Later, as a source reports: the caller is still setting up.
        QPointer<LocationService> self(this);
        // The QPointer makes the posted call do nothing if the service is deleted first. m_running
        // stays false, so a later start tries again.
        MainQueue::async([self] {
            if (self)
                self->onFailure(QStringLiteral("no position source"));
        });
        return;
    }
    m_running = true;
    m_source->startUpdates();
}

void LocationService::stopUserLocationService()
{
    // A second stop does nothing, so the delegate hears didStopLocatingUser once per run.
    if (!m_running)
        return;
    m_running = false;
    if (m_source)
        m_source->stopUpdates();
    if (LocationServiceDelegate *d = m_delegate.get())
        d->didStopLocatingUser();
}

void LocationService::onFix(CLLocationCoordinate2D fix)
{
    // Fixes that arrive while stopped, and any with latitude beyond ±90 or longitude beyond ±180,
    // are ignored and do not move the filter's reference point.
    if (!m_running || !std::isfinite(fix.latitude) || !std::isfinite(fix.longitude) || std::abs(fix.latitude) > 90
        || std::abs(fix.longitude) > 180)
        return;
    // Measured from the last fix passed on, so that a slow drift still gets through
    // once it adds up to the filter.
    if (m_lastPassed && g_distanceFilter > 0 && GeoDistanceMeters(*m_lastPassed, fix) < g_distanceFilter)
        return;
    // Example: with a 10 m filter and fixes 4 m apart along a line, the first passes and the next
    // two are dropped. The third, 12 m from the first, passes and becomes the new reference.
    m_lastPassed = fix;
    m_userLocation.setLocation(fix);
    if (LocationServiceDelegate *d = m_delegate.get())
        d->didUpdateUserLocation(m_userLocation);
}

void LocationService::onFailure(const QString &reason)
{
    // Every failure is logged, whether or not a delegate is set.
    SystemLog::log(lcMap(), QStringLiteral("location service: %1").arg(reason));
    if (LocationServiceDelegate *d = m_delegate.get())
        d->didFailToLocateUserWithError(reason);
}
