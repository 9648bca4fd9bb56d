// The log category of the service screens (More tab): SystemLog::log(lcService(), ...).
#pragma once

#include "platform/foundation/SystemLog.h"

#include <QLoggingCategory>

inline const QLoggingCategory &lcService()
{
    static const QLoggingCategory category("verolt.service");
    return category;
}
