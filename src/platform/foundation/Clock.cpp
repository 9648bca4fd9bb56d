#include "platform/foundation/Clock.h"

#include "platform/foundation/FoundationLog.h"
#include "platform/foundation/Timer.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QMutex>

namespace {

struct State
{
    QMutex mutex;
    bool isVirtual = false;
    bool advancing = false;
    qint64 nowMs = 0; // virtual time, ms since the epoch
    bool utc = true;  // how the virtual time was given, and so how it is handed out
};

State &state()
{
    static State s;
    return s;
}

QDateTime virtualNow(const State &s)
{
    return QDateTime::fromMSecsSinceEpoch(s.nowMs, s.utc ? Qt::UTC : Qt::LocalTime);
}

void setNowMs(qint64 ms)
{
    State &s = state();
    QMutexLocker lock(&s.mutex);
    s.nowMs = ms;
}

} // namespace

QDateTime Clock::now()
{
    State &s = state();
    QMutexLocker lock(&s.mutex);
    if (s.isVirtual)
        return virtualNow(s);
    return QDateTime::currentDateTime();
}

qint64 Clock::epochMs()
{
    State &s = state();
    QMutexLocker lock(&s.mutex);
    if (s.isVirtual)
        return s.nowMs;
    return QDateTime::currentMSecsSinceEpoch();
}

qint64 Clock::monotonicMs()
{
    State &s = state();
    QMutexLocker lock(&s.mutex);
    if (s.isVirtual)
        return s.nowMs;
    // CLOCK_MONOTONIC through the elapsed timer; no file or zone is consulted.
    static const QElapsedTimer started = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    // Far from zero, so that "never" (0) stays in the past for every caller.
    return started.elapsed() + 1'000'000'000'000;
}

void Clock::useVirtualTime(const QDateTime &start)
{
    State &s = state();
    const qint64 startMs = start.isValid() ? start.toMSecsSinceEpoch() : 0;
    bool wasVirtual = false;
    qint64 oldMs = 0;
    {
        QMutexLocker lock(&s.mutex);
        wasVirtual = s.isVirtual;
        oldMs = s.nowMs;
        s.isVirtual = true;
        s.nowMs = startMs;
        s.utc = !start.isValid() || start.timeSpec() == Qt::UTC;
    }
    if (wasVirtual)
        Timer::shiftVirtual(startMs - oldMs);
    else
        Timer::switchAll(true, startMs);
}

void Clock::useRealTime()
{
    State &s = state();
    qint64 nowMs = 0;
    {
        QMutexLocker lock(&s.mutex);
        if (!s.isVirtual)
            return;
        s.isVirtual = false;
        nowMs = s.nowMs;
    }
    Timer::switchAll(false, nowMs);
}

bool Clock::isVirtual()
{
    State &s = state();
    QMutexLocker lock(&s.mutex);
    return s.isVirtual;
}

void Clock::advance(qint64 ms)
{
    State &s = state();
    qint64 target = 0;
    {
        QMutexLocker lock(&s.mutex);
        if (!s.isVirtual) {
            qCWarning(lcFoundation, "Clock::advance needs virtual time");
            return;
        }
        // A timer's action that advances the clock would move time backwards for
        // the timers still waiting in this span.
        if (s.advancing) {
            qCWarning(lcFoundation, "Clock::advance called from a timer it fired; ignored");
            return;
        }
        if (ms < 0)
            return;
        s.advancing = true;
        target = s.nowMs + ms;
    }
    qint64 due = 0;
    while (Timer *timer = Timer::nextDueTimer(target, &due)) {
        setNowMs(due);
        timer->fireFromSchedule();
        if (!isVirtual())
            break; // a timer switched back to real time
    }
    QMutexLocker lock(&s.mutex);
    if (s.isVirtual)
        s.nowMs = target;
    s.advancing = false;
}

void Clock::setVirtualNow(const QDateTime &now)
{
    State &s = state();
    qint64 delta = 0;
    {
        QMutexLocker lock(&s.mutex);
        if (!s.isVirtual || !now.isValid())
            return;
        delta = now.toMSecsSinceEpoch() - s.nowMs;
        s.nowMs = now.toMSecsSinceEpoch();
        s.utc = now.timeSpec() == Qt::UTC;
    }
    // Timers keep the time they had left: setting the clock fires nothing.
    Timer::shiftVirtual(delta);
}
