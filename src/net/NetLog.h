// The log category of requests to the order server: SystemLog::log(lcNet(), ...).
#pragma once

#include "platform/foundation/SystemLog.h"

#include <QLoggingCategory>

inline const QLoggingCategory &lcNet()
{
    static const QLoggingCategory category("verolt.net");
    return category;
}
