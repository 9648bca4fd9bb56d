// The log category of the orders tab: SystemLog::log(lcOrders(), ...).
#pragma once

#include "platform/foundation/SystemLog.h"

#include <QLoggingCategory>

inline const QLoggingCategory &lcOrders()
{
    static const QLoggingCategory category("verolt.orders");
    return category;
}
