// The log category of the messaging SDK, SMS and contacts: SystemLog::log(lcServices(), ...).
#pragma once

#include "platform/foundation/SystemLog.h"

#include <QLoggingCategory>

inline const QLoggingCategory &lcServices()
{
    static const QLoggingCategory category("verolt.platform.services");
    return category;
}
