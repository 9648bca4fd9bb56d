// What a map tells its host; every call comes on the main thread.
#pragma once

#include "platform/map/GeoTypes.h"

#include <QList>

class AnnotationView;
class MapAnnotation;
class MapView;

class MapViewDelegate
{
public:
    virtual ~MapViewDelegate() = default;
    // nullptr: the kit's own view (its pin, or the user mark for the user location).
    virtual AnnotationView *mapView_viewForAnnotation(MapView *, MapAnnotation *) { return nullptr; }
    virtual void mapView_didAddAnnotationViews(MapView *, const QList<AnnotationView *> &) {}
    virtual void mapView_didSelectAnnotationView(MapView *, AnnotationView *) {}
    virtual void mapView_didDeselectAnnotationView(MapView *, AnnotationView *) {}
    virtual void mapview_onLongClick(MapView *, CLLocationCoordinate2D) {}
};
