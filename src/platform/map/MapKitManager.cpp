#include "platform/map/MapKitManager.h"

namespace {
constexpr int kKeyLength = 24;
}

bool MapKitManager::start(const QString &key, MapKitGeneralDelegate *generalDelegate)
{
    if (!isValidKey(key))
        return false;
    m_delegate = generalDelegate;
    m_started = true;
    return true;
}

bool MapKitManager::isValidKey(const QString &key)
{
    if (key.size() != kKeyLength)
        return false;
    for (const QChar c : key) {
        // ASCII only: a full-width digit or a letter of another script is no key.
        if (c.unicode() > 0x7f || !c.isLetterOrNumber())
            return false;
    }
    return true;
}
