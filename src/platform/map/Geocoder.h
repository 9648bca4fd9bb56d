// Reverse geocoding over the place-search protocol's /reverse. The completion runs on
// the main thread, unless the context object is gone by then (then nothing runs).
#pragma once

#include "platform/map/GeoTypes.h"
#include "platform/map/PoiSearch.h"

#include <QList>
#include <QObject>
#include <functional>

class Geocoder
{
public:
    using Completion = std::function<void(const QList<Placemark> &placemarks, bool error)>;
    void reverseGeocodeLocation(CLLocationCoordinate2D location, QObject *context, Completion completion);
};
