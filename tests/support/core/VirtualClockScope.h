// Virtual time for the length of a scope: nothing waits, the test moves the clock with
// Clock::advance() and every timer due on the way fires in order.
#pragma once

#include "platform/foundation/Clock.h"

class VirtualClockScope
{
public:
    explicit VirtualClockScope(const QDateTime &start = QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC))
    {
        Clock::useVirtualTime(start);
    }
    ~VirtualClockScope() { Clock::useRealTime(); }
    VirtualClockScope(const VirtualClockScope &) = delete;
    VirtualClockScope &operator=(const VirtualClockScope &) = delete;

    void advance(qint64 ms) { Clock::advance(ms); }
    void advanceSeconds(double seconds) { Clock::advance(qint64(seconds * 1000)); }
    // Sets the virtual time outright (timers keep their remaining time).
    void setNow(const QDateTime &now) { Clock::setVirtualNow(now); }
};
