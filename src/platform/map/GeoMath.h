// Distances on the earth and the web-mercator projection that the map's tiles use.
// Everything here is a pure function, so that rules judged by distance (and tile
// numbers) come out the same on every machine.
#pragma once

#include "platform/map/GeoTypes.h"

#include <QPointF>

// Great-circle distance in metres (haversine on a sphere of 6 371 008.8 m).
double GeoDistanceMeters(CLLocationCoordinate2D a, CLLocationCoordinate2D b);

namespace WebMercator {
constexpr int TileSize = 256;
// The latitude beyond which the square world of the tiles ends.
constexpr double MaxLatitude = 85.0511287798066;

// Position in the world image at a (possibly fractional) zoom: 0..256 * 2^zoom pixels,
// x eastwards from longitude -180, y southwards from MaxLatitude.
QPointF project(CLLocationCoordinate2D c, double zoom);
CLLocationCoordinate2D unproject(QPointF world, double zoom);
// The tile (x, y) that holds the coordinate at an integral zoom.
int tileX(double longitude, int zoom);
int tileY(double latitude, int zoom);
// A screen offset turned by a heading (radians, clockwise on screen), and back with -radians.
QPointF rotated(QPointF v, double radians);
} // namespace WebMercator
