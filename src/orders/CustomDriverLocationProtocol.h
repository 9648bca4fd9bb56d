// How the current-order list asks its host to show where an accepted order's driver
// is, and to count the current orders again after a cancellation dialog closes.
#pragma once

#include <QJsonObject>

class CustomDriverLocationProtocol
{
public:
    virtual ~CustomDriverLocationProtocol() = default;
    // The whole order record, as the current-order reply gave it.
    virtual void customEnterMapViewForDriverLocation(const QJsonObject &order) = 0;
    // The list itself fetches its orders again; a host without a count ignores this.
    virtual void downloadOrderCounter() {}
};
