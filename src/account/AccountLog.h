// The log category of the account screens: SystemLog::log(lcAccount(), ...).
#pragma once

#include "platform/foundation/SystemLog.h"

#include <QLoggingCategory>

inline const QLoggingCategory &lcAccount()
{
    static const QLoggingCategory category("verolt.account");
    return category;
}
