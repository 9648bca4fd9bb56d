// The log category of records, session and stores: SystemLog::log(lcModel(), ...).
#pragma once

#include "platform/foundation/SystemLog.h"

#include <QLoggingCategory>

inline const QLoggingCategory &lcModel()
{
    static const QLoggingCategory category("verolt.model");
    return category;
}
