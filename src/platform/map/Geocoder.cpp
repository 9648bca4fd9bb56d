#include "platform/map/Geocoder.h"

void Geocoder::reverseGeocodeLocation(CLLocationCoordinate2D, QObject *, Completion) {}
