#include "platform/foundation/Timer.h"

#include "platform/foundation/Clock.h"

#include <QList>
#include <QTimer>

#include <climits>
#include <cmath>

struct Timer::Private
{
    double seconds = 0;
    qint64 intervalMs = 1;
    bool repeats = false;
    std::function<void()> action;
    bool valid = false;
    QTimer *realTimer = nullptr;
    // Virtual time: when it falls due, and the order of scheduling among equal due times.
    bool onVirtualClock = false;
    qint64 dueMs = 0;
    quint64 sequence = 0;
};

namespace {

// Every scheduled timer, on either clock. Timers belong to the main thread, so this
// list is only touched there.
QList<Timer *> &scheduled()
{
    // Never destroyed: a timer may outlive the statics at process exit.
    static auto *timers = new QList<Timer *>;
    return *timers;
}

quint64 nextSequence()
{
    static quint64 sequence = 0;
    return ++sequence;
}

qint64 intervalFor(double seconds)
{
    // As on the phone, a non-positive interval means the shortest one; a repeating
    // timer of zero length would otherwise fire forever inside one advance.
    if (!(seconds > 0.001))
        return 1;
    if (seconds > 1e9)
        return qint64(1e12);
    return std::max<qint64>(1, std::llround(seconds * 1000.0));
}

} // namespace

Timer::Timer(QObject *parent) : QObject(parent), d(new Private) {}

Timer::~Timer()
{
    disarm();
    delete d;
}

void Timer::scheduleWithTimeInterval(double seconds, bool repeats, std::function<void()> action)
{
    disarm();
    d->seconds = seconds;
    d->intervalMs = intervalFor(seconds);
    d->repeats = repeats;
    d->action = std::move(action);
    d->valid = true;
    scheduled().append(this);
    if (Clock::isVirtual()) {
        d->onVirtualClock = true;
        d->dueMs = Clock::epochMs() + d->intervalMs;
        d->sequence = nextSequence();
    } else {
        startReal(d->intervalMs);
    }
}

void Timer::fire()
{
    if (!d->valid)
        return;
    // Copied: the action may invalidate or even delete this timer.
    const std::function<void()> action = d->action;
    if (!d->repeats)
        invalidate();
    if (action)
        action();
}

void Timer::invalidate()
{
    disarm();
    d->valid = false;
    d->action = nullptr;
}

bool Timer::isValid() const
{
    return d->valid;
}

double Timer::timeInterval() const
{
    return d->seconds;
}

void Timer::disarm()
{
    scheduled().removeAll(this);
    d->onVirtualClock = false;
    if (d->realTimer)
        d->realTimer->stop();
}

void Timer::startReal(qint64 firstMs)
{
    if (!d->realTimer) {
        d->realTimer = new QTimer(this);
        d->realTimer->setTimerType(Qt::PreciseTimer);
        connect(d->realTimer, &QTimer::timeout, this, [this] { onRealTimeout(); });
    }
    d->realTimer->setSingleShot(!d->repeats);
    d->realTimer->start(int(std::min<qint64>(firstMs, INT_MAX)));
}

void Timer::onRealTimeout()
{
    if (!d->valid)
        return;
    const std::function<void()> action = d->action;
    if (!d->repeats) {
        invalidate();
    } else if (d->realTimer->interval() != std::min<qint64>(d->intervalMs, INT_MAX)) {
        // The first period was what was left when the clocks were switched.
        d->realTimer->setInterval(int(std::min<qint64>(d->intervalMs, INT_MAX)));
    }
    if (action)
        action();
}

Timer *Timer::nextDueTimer(qint64 limitMs, qint64 *dueMs)
{
    Timer *next = nullptr;
    for (Timer *timer : std::as_const(scheduled())) {
        const Private *p = timer->d;
        if (!p->onVirtualClock || p->dueMs > limitMs)
            continue;
        if (!next || p->dueMs < next->d->dueMs || (p->dueMs == next->d->dueMs && p->sequence < next->d->sequence))
            next = timer;
    }
    if (next)
        *dueMs = next->d->dueMs;
    return next;
}

void Timer::fireFromSchedule()
{
    const std::function<void()> action = d->action;
    if (d->repeats) {
        d->dueMs += d->intervalMs;
        d->sequence = nextSequence();
    } else {
        invalidate();
    }
    if (action)
        action();
}

void Timer::switchAll(bool toVirtual, qint64 nowMs)
{
    const QList<Timer *> timers = scheduled();
    for (Timer *timer : timers) {
        Private *p = timer->d;
        if (toVirtual && !p->onVirtualClock) {
            const int remaining = p->realTimer ? p->realTimer->remainingTime() : -1;
            if (p->realTimer)
                p->realTimer->stop();
            p->onVirtualClock = true;
            p->dueMs = nowMs + (remaining >= 0 ? remaining : p->intervalMs);
            p->sequence = nextSequence();
        } else if (!toVirtual && p->onVirtualClock) {
            p->onVirtualClock = false;
            timer->startReal(std::max<qint64>(0, p->dueMs - nowMs));
        }
    }
}

void Timer::shiftVirtual(qint64 deltaMs)
{
    for (Timer *timer : std::as_const(scheduled())) {
        if (timer->d->onVirtualClock)
            timer->d->dueMs += deltaMs;
    }
}
