// A driver as a point on a map: the record and where it puts him. Hosts keep these
// (the map does not own annotations) and show new data by replacing them.
#pragma once

#include "model/DriverInfo.h"
#include "platform/map/MapAnnotation.h"

class DriverAnnotation : public MapShape
{
public:
    explicit DriverAnnotation(const DriverInfo &driverInfo);

    CLLocationCoordinate2D coordinate() const override { return m_coordinate; }
    void setCoordinate(CLLocationCoordinate2D coordinate) { m_coordinate = coordinate; }

    DriverInfo dDriverInfo() const { return m_dDriverInfo; }
    void setDDriverInfo(const DriverInfo &info) { m_dDriverInfo = info; }

private:
    CLLocationCoordinate2D m_coordinate;
    DriverInfo m_dDriverInfo;
};
