// How a screen that opened the address search hears of a chosen start address. The
// search itself announces its choice with the "addressToOrder" notification; a host
// adopts this so that it can also be handed an entry directly.
#pragma once

#include <QVariantMap>

class ChoseAddressProtocol
{
public:
    virtual ~ChoseAddressProtocol() = default;
    // entry: {"address": text, "location": "lat,lon"}.
    virtual void didChoseAddressForBeginAddressWithDic(const QVariantMap &entry) = 0;
};
