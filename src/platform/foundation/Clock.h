// Time as the app sees it: the real clock in the app, a virtual clock in tests.
//
// Under virtual time nothing waits: a test calls advance() and every timer that falls
// due inside the span fires in order of its due time, with now() set to that moment.
#pragma once

#include <QDateTime>

class Clock
{
public:
    static QDateTime now();
    // Milliseconds since the epoch, without the time-zone lookup that a QDateTime in
    // local time costs: for ages and expiry, not for showing.
    static qint64 epochMs();
    // A clock that never jumps (steady, from an arbitrary start; the virtual time in
    // tests): what animations, timers and pauses measure with.
    static qint64 monotonicMs();

    static void useVirtualTime(const QDateTime &start = QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC));
    static void useRealTime();
    static bool isVirtual();
    // Virtual time only: moves the clock forward by ms, firing due timers on the way.
    static void advance(qint64 ms);
    // Virtual time only: sets the clock without firing anything (for sign-in ages and the like).
    static void setVirtualNow(const QDateTime &now);
};
