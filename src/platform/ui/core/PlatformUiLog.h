// The log category of the platform views: SystemLog::log(lcPlatformUi(), ...).
#pragma once

#include "platform/foundation/SystemLog.h"

#include <QLoggingCategory>

inline const QLoggingCategory &lcPlatformUi()
{
    static const QLoggingCategory category("verolt.platform.ui");
    return category;
}
