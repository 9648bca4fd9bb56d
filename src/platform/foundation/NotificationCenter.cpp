#include "platform/foundation/NotificationCenter.h"

#include <QList>
#include <QMutex>

#include <atomic>
#include <memory>

struct NotificationCenter::Entry
{
    const void *observer;
    QString name; // null: every notification
    Handler handler;
    // Set under the registry's lock when the entry is removed, read without it by a
    // post that copied the entry before the removal.
    std::atomic<bool> removed{false};
};

struct NotificationCenter::State
{
    mutable QMutex mutex;
    QList<std::shared_ptr<Entry>> entries;
};

NotificationCenter &NotificationCenter::defaultCenter()
{
    // Never destroyed: observers may remove themselves from destructors at exit.
    static NotificationCenter *center = new NotificationCenter;
    return *center;
}

NotificationCenter::State *NotificationCenter::state()
{
    static State *s = new State;
    return s;
}

void NotificationCenter::addObserver(const void *observer, const QString &name, Handler handler)
{
    if (!handler)
        return;
    auto entry = std::make_shared<Entry>();
    entry->observer = observer;
    entry->name = name;
    entry->handler = std::move(handler);
    State *s = state();
    QMutexLocker lock(&s->mutex);
    s->entries.append(std::move(entry));
}

void NotificationCenter::removeObserver(const void *observer)
{
    State *s = state();
    QMutexLocker lock(&s->mutex);
    s->entries.removeIf([observer](const std::shared_ptr<Entry> &e) {
        if (e->observer != observer)
            return false;
        e->removed = true;
        return true;
    });
}

void NotificationCenter::removeObserver(const void *observer, const QString &name)
{
    State *s = state();
    QMutexLocker lock(&s->mutex);
    s->entries.removeIf([observer, &name](const std::shared_ptr<Entry> &e) {
        if (e->observer != observer || e->name != name)
            return false;
        e->removed = true;
        return true;
    });
}

void NotificationCenter::postNotificationName(const QString &name, const QVariant &object, const QVariantMap &userInfo)
{
    const Notification notification{name, object, userInfo};
    QList<std::shared_ptr<Entry>> matching;
    {
        State *s = state();
        QMutexLocker lock(&s->mutex);
        for (const auto &e : std::as_const(s->entries)) {
            if (e->name.isNull() || e->name == name)
                matching.append(e);
        }
    }
    // Outside the lock: a handler may add or remove observers, or post again. The
    // copies keep each handler alive while it runs, even if it removes itself.
    for (const auto &e : std::as_const(matching)) {
        if (!e->removed)
            e->handler(notification);
    }
}

int NotificationCenter::observerCount(const QString &name) const
{
    State *s = const_cast<NotificationCenter *>(this)->state();
    QMutexLocker lock(&s->mutex);
    int n = 0;
    for (const auto &e : std::as_const(s->entries))
        n += e->name == name ? 1 : 0;
    return n;
}
