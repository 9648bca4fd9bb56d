#include "ui/DriverAnnotation.h"

// Keeps its own copy of the record and places the point at its latitude and longitude.
DriverAnnotation::DriverAnnotation(const DriverInfo &driverInfo)
    : m_coordinate{double(driverInfo.dDriverLat()), double(driverInfo.dDriverLon())}, m_dDriverInfo(driverInfo)
{
}
