#include "platform/map/LocationService.h"

#include "platform/map/GeoMath.h"
#include "platform/map/PositionSource.h"

namespace {
double g_distanceFilter = 0;
LocationService::SourceFactory &testFactory()
{
    static LocationService::SourceFactory f;
    return f;
}
} // namespace

void LocationService::setDistanceFilter(double metres) { g_distanceFilter = metres; }
double LocationService::distanceFilter() { return g_distanceFilter; }

void LocationService::setDefaultSourceFactoryForTesting(SourceFactory factory)
{
    testFactory() = std::move(factory);
}

LocationService::LocationService()
    : LocationService(testFactory() ? testFactory()() : std::make_unique<QtPositionSource>())
{
}

LocationService::LocationService(std::unique_ptr<PositionSource> source) : m_source(std::move(source))
{
    if (!m_source)
        return;
    connect(m_source.get(), &PositionSource::positionUpdated, this, &LocationService::onFix);
    connect(m_source.get(), &PositionSource::failed, this, &LocationService::onFailure);
}

LocationService::~LocationService() = default;

void LocationService::startUserLocationService() {}
void LocationService::stopUserLocationService() {}
void LocationService::onFix(CLLocationCoordinate2D) {}
void LocationService::onFailure(const QString &) {}
