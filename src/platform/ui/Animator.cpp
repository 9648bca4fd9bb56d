/*
 * Keeps registered ticks in an id-ordered map and drives them all from one repeating Timer at 1/60
 * s. add() hands out increasing ids and creates the timer when none is valid. runTicks passes the
 * same timestamp to every tick, drops those that return false, and disposes of the timer once the
 * map empties, so the next add() starts a fresh one.
 */
#include "platform/ui/Animator.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Timer.h"

#include <QMap>
#include <QPointer>

namespace {
struct State
{
    QMap<int, Animator::Tick> ticks;
    int nextId = 1;
    QPointer<Timer> timer;
    bool ticking = false;
};

State &state()
{
    static State s;
    return s;
}

void runTicks()
{
    State &s = state();
    const qint64 now = Animator::nowMs();
    s.ticking = true;
    // A snapshot of the ids, so that ticks can cancel or add entries during the loop; ticks added
    // now first run on the next frame.
    const QList<int> ids = s.ticks.keys();
    for (int id : ids) {
        auto it = s.ticks.find(id);
        if (it == s.ticks.end())
            continue;
        Animator::Tick tick = it.value(); // a tick may cancel itself or add others
        if (!tick(now))
            s.ticks.remove(id);
    }
    s.ticking = false;
    if (s.ticks.isEmpty() && s.timer) {
        s.timer->invalidate();
        s.timer->deleteLater();
        s.timer = nullptr;
    }
}

void ensureTimer()
{
    State &s = state();
    if (s.timer && s.timer->isValid())
        return;
    s.timer = new Timer();
    s.timer->scheduleWithTimeInterval(1.0 / 60.0, true, runTicks);
}
} // namespace

qint64 Animator::nowMs()
{
    return Clock::now().toMSecsSinceEpoch();
}

int Animator::add(Tick tick)
{
    State &s = state();
    const int id = s.nextId++;
    s.ticks.insert(id, std::move(tick));
    ensureTimer();
    return id;
}

void Animator::cancel(int id)
{
    state().ticks.remove(id);
}

bool Animator::isRunning(int id)
{
    return state().ticks.contains(id);
}

int Animator::count()
{
    return state().ticks.size();
}
