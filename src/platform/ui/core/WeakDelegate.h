// A delegate reference that never owns and never dangles: when the delegate is also a
// QObject (every screen is), its destruction turns the reference into nullptr.
#pragma once

#include <QObject>
#include <QPointer>

template <typename T>
class WeakDelegate
{
public:
    WeakDelegate() = default;
    WeakDelegate(T *d) { *this = d; }
    WeakDelegate &operator=(T *d)
    {
        m_raw = d;
        m_guard = d ? dynamic_cast<QObject *>(d) : nullptr;
        m_guarded = !m_guard.isNull();
        return *this;
    }
    T *get() const { return (m_guarded && m_guard.isNull()) ? nullptr : m_raw; }
    T *operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    T *m_raw = nullptr;
    QPointer<QObject> m_guard;
    bool m_guarded = false;
};
