// The log category of the map tab, driver centre, countdown and order form: SystemLog::log(lcOrdering(), ...).
#pragma once

#include "platform/foundation/SystemLog.h"

#include <QLoggingCategory>

inline const QLoggingCategory &lcOrdering()
{
    static const QLoggingCategory category("verolt.ordering");
    return category;
}
