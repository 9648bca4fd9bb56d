// The log category of the platform foundation: SystemLog::log(lcFoundation(), ...).
#pragma once

#include "platform/foundation/SystemLog.h"

#include <QLoggingCategory>

inline const QLoggingCategory &lcFoundation()
{
    static const QLoggingCategory category("verolt.platform.foundation");
    return category;
}
