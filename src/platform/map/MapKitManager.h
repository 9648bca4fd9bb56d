// The map kit's manager: the map kit works only after it has been started with the
// operator's access key. Keys are 24 letters or digits; anything else is refused and
// the map kit stays unstarted. The manager lives as long as the process.
#pragma once

#include "platform/ui/core/WeakDelegate.h"

#include <QString>

// Told of the map kit's own state changes (none is reported yet).
class MapKitGeneralDelegate
{
public:
    virtual ~MapKitGeneralDelegate() = default;
};

class MapKitManager
{
public:
    MapKitManager() = default;

    // Checks the key and starts the map kit; the delegate may be nullptr. Answers
    // whether the map kit is started; a refused key leaves an earlier start as it was.
    bool start(const QString &key, MapKitGeneralDelegate *generalDelegate);
    bool isStarted() const { return m_started; }
    MapKitGeneralDelegate *generalDelegate() const { return m_delegate.get(); }

    static bool isValidKey(const QString &key);

private:
    bool m_started = false;
    WeakDelegate<MapKitGeneralDelegate> m_delegate;
};
