/*
 * A process-wide gate guarded by one mutex: hold() closes it, whenOpen() queues work while it is
 * closed or runs it at once, and open() reopens it and runs the queued work in arrival order.
 */
#include "platform/foundation/FirstFrameGate.h"

#include <QList>
#include <QMutex>

namespace {

struct State
{
    QMutex mutex;
    bool held = false;
    QList<std::function<void()>> waiting;
};

State &state()
{
    static State s;
    return s;
}

} // namespace

void FirstFrameGate::hold()
{
    QMutexLocker lock(&state().mutex);
    state().held = true;
}

void FirstFrameGate::open()
{
    QList<std::function<void()>> work;
    {
        QMutexLocker lock(&state().mutex);
        state().held = false;
        // The swap empties the queue under the lock, so work queued after a later hold() waits for
        // the next open(), and nothing runs twice.
        work.swap(state().waiting);
    }
    // Outside the lock: the work may ask the gate again.
    for (const auto &w : std::as_const(work))
        w();
}

bool FirstFrameGate::isOpen()
{
    QMutexLocker lock(&state().mutex);
    return !state().held;
}

void FirstFrameGate::whenOpen(std::function<void()> work)
{
    if (!work)
        return;
    {
        QMutexLocker lock(&state().mutex);
        if (state().held) {
            state().waiting.append(std::move(work));
            return;
        }
    }
    work();
}
