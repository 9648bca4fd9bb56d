// Plain geographic values shared by the map view, the location service and the
// place search. Degrees throughout; north and east are positive.
#pragma once

struct CLLocationCoordinate2D
{
    double latitude = 0;
    double longitude = 0;
};

struct MKCoordinateSpan
{
    double latitudeDelta = 0;
    double longitudeDelta = 0;
};

struct MKCoordinateRegion
{
    CLLocationCoordinate2D center;
    MKCoordinateSpan span;
};

inline bool operator==(const CLLocationCoordinate2D &a, const CLLocationCoordinate2D &b)
{
    return a.latitude == b.latitude && a.longitude == b.longitude;
}
