/*
 * Pure projection and distance helpers. project and unproject map between coordinates and world
 * pixels at a given zoom, and invert each other. tileX and tileY apply the same formulas at an
 * integral zoom and clamp to the tile grid. rotated turns screen offsets by the map's heading.
 */
#include "platform/map/GeoMath.h"

#include <QtMath>
#include <algorithm>
#include <cmath>

double GeoDistanceMeters(CLLocationCoordinate2D a, CLLocationCoordinate2D b)
{
    constexpr double earthRadius = 6371008.8; // the mean radius
    const double p1 = qDegreesToRadians(a.latitude), p2 = qDegreesToRadians(b.latitude);
    const double dp = p2 - p1, dl = qDegreesToRadians(b.longitude - a.longitude);
    // Haversine term: the square of half the chord between the two points on a unit sphere.
    const double s =
        std::sin(dp / 2) * std::sin(dp / 2) + std::cos(p1) * std::cos(p2) * std::sin(dl / 2) * std::sin(dl / 2);
    // Rounding may push s a hair outside [0, 1] for antipodes.
    return 2 * earthRadius * std::asin(std::sqrt(std::clamp(s, 0.0, 1.0)));
}

namespace WebMercator {

QPointF project(CLLocationCoordinate2D c, double zoom)
{
    // World size in pixels: 256 at zoom 0, 512 at zoom 1, about 362 at zoom 0.5.
    const double size = TileSize * std::exp2(zoom);
    // Clamped first, because tan grows without bound toward the poles; at MaxLatitude y comes out
    // 0, and at -MaxLatitude it is the full size.
    const double lat = qDegreesToRadians(std::clamp(c.latitude, -MaxLatitude, MaxLatitude));
    const double x = (c.longitude + 180.0) / 360.0;
    const double y = (1.0 - std::asinh(std::tan(lat)) / M_PI) / 2.0;
    return QPointF(x * size, y * size);
}

CLLocationCoordinate2D unproject(QPointF world, double zoom)
{
    const double size = TileSize * std::exp2(zoom);
    const double x = world.x() / size, y = world.y() / size;
    CLLocationCoordinate2D c;
    c.longitude = x * 360.0 - 180.0;
    // Inverse of the y formula in project. Longitude is not wrapped, so an x outside 0..size gives
    // longitudes beyond ±180.
    c.latitude = qRadiansToDegrees(std::atan(std::sinh(M_PI * (1.0 - 2.0 * y))));
    return c;
}

int tileX(double longitude, int zoom)
{
    const int n = 1 << zoom;
    // The clamp puts longitude exactly 180, which would give n, in the last column, n - 1.
    return std::clamp(int(std::floor((longitude + 180.0) / 360.0 * n)), 0, n - 1);
}

int tileY(double latitude, int zoom)
{
    const int n = 1 << zoom;
    const double lat = qDegreesToRadians(std::clamp(latitude, -MaxLatitude, MaxLatitude));
    return std::clamp(int(std::floor((1.0 - std::asinh(std::tan(lat)) / M_PI) / 2.0 * n)), 0, n - 1);
}

} // namespace WebMercator

QPointF WebMercator::rotated(QPointF v, double radians)
{
    // A zero heading returns the offset unchanged and skips the trigonometry.
    if (radians == 0)
        return v;
    const double c = std::cos(radians), s = std::sin(radians);
    return QPointF(v.x() * c - v.y() * s, v.x() * s + v.y() * c);
}
