// The log category of start-up and the tab shell: SystemLog::log(lcApp(), ...).
#pragma once

#include "platform/foundation/SystemLog.h"

#include <QLoggingCategory>

inline const QLoggingCategory &lcApp()
{
    static const QLoggingCategory category("verolt.app");
    return category;
}
