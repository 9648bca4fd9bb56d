// The default notification centre: named notifications with an optional object and
// user info. A post runs the matching observers synchronously on the posting thread.
#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>

struct Notification
{
    QString name;
    QVariant object; // a text code, or a QObject* through QVariant::fromValue
    QVariantMap userInfo;
};

class NotificationCenter
{
public:
    using Handler = std::function<void(const Notification &)>;

    static NotificationCenter &defaultCenter();

    // observer is only a key for removal; it is never dereferenced. A null name
    // observes every notification.
    void addObserver(const void *observer, const QString &name, Handler handler);
    void removeObserver(const void *observer);
    void removeObserver(const void *observer, const QString &name);
    void postNotificationName(const QString &name, const QVariant &object = QVariant(),
                              const QVariantMap &userInfo = QVariantMap());
    int observerCount(const QString &name) const;

private:
    NotificationCenter() = default;
    struct Entry;
    struct State;
    State *state();
};
