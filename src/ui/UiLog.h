// The log category of the shared views: SystemLog::log(lcUi(), ...).
#pragma once

#include "platform/foundation/SystemLog.h"

#include <QLoggingCategory>

inline const QLoggingCategory &lcUi()
{
    static const QLoggingCategory category("verolt.ui");
    return category;
}
