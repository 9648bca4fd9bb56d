#include "platform/ui/core/Animator.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Timer.h"

#include <QMap>
#include <QPointer>

#include <utility>

namespace {
struct State
{
    QMap<quint64, Animator::Tick> ticks;
    quint64 nextId = 1; // never reused, so a stale handle cannot stop a newer animation
    QPointer<Timer> timer;
};

// Never destroyed: a tick still held at exit would otherwise cancel itself into a map
// that is being torn down.
State &state()
{
    static State *s = new State;
    return *s;
}

void runTicks()
{
    State &s = state();
    const qint64 now = Animator::nowMs();
    const QList<quint64> ids = s.ticks.keys();
    for (quint64 id : ids) {
        auto it = s.ticks.find(id);
        if (it == s.ticks.end())
            continue;
        Animator::Tick tick = it.value(); // a tick may cancel itself or start others
        if (!tick(now))
            s.ticks.take(id); // the tick goes after the map is consistent again
    }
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

AnimationHandle::AnimationHandle(AnimationHandle &&other) noexcept : m_id(std::exchange(other.m_id, 0)) {}

AnimationHandle &AnimationHandle::operator=(AnimationHandle &&other) noexcept
{
    if (this != &other) {
        cancel();
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

AnimationHandle::~AnimationHandle()
{
    cancel();
}

void AnimationHandle::cancel()
{
    if (m_id)
        Animator::stop(std::exchange(m_id, 0));
}

bool AnimationHandle::isRunning() const
{
    return m_id && Animator::runs(m_id);
}

qint64 Animator::nowMs()
{
    return Clock::monotonicMs();
}

AnimationHandle Animator::start(Tick tick)
{
    State &s = state();
    const quint64 id = s.nextId++;
    s.ticks.insert(id, std::move(tick));
    ensureTimer();
    return AnimationHandle(id);
}

void Animator::stop(quint64 id)
{
    // Taken out before it goes: what the tick holds may cancel other animations.
    state().ticks.take(id);
}

bool Animator::runs(quint64 id)
{
    return state().ticks.contains(id);
}

int Animator::count()
{
    return state().ticks.size();
}
