// How the map and the list of the first tab hand the chosen driver to the map tab.
#pragma once

#include "model/DriverInfo.h"

class CustomMapAndTableProtocol
{
public:
    virtual ~CustomMapAndTableProtocol() = default;
    // fromMap: true for a pin on the map, false for a row of the list.
    virtual void enterDriverInfoCenterWithDic_withBool(const DriverInfo &driver, bool fromMap) = 0;
};
