// How the current-order list asks its host to show where an accepted order's driver is.
#pragma once

#include <QJsonObject>

class CustomDriverLocationProtocol
{
public:
    virtual ~CustomDriverLocationProtocol() = default;
    // The whole order record, as the current-order reply gave it.
    virtual void customEnterMapViewForDriverLocation(const QJsonObject &order) = 0;
};
