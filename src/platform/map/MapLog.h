// The log category of the map kit and location: SystemLog::log(lcMap(), ...).
#pragma once

#include "platform/foundation/SystemLog.h"

#include <QLoggingCategory>

inline const QLoggingCategory &lcMap()
{
    static const QLoggingCategory category("verolt.platform.map");
    return category;
}
