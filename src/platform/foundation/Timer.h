// A timer on the main thread, like the phone's scheduled timer: a fixed interval,
// once or repeating, stopped for good by invalidate(). Runs on the virtual clock
// when the test has switched to it.
#pragma once

#include <QObject>
#include <functional>

class Timer : public QObject
{
    Q_OBJECT
public:
    explicit Timer(QObject *parent = nullptr);
    ~Timer() override;

    // Schedules the timer; the first firing comes one interval from now.
    void scheduleWithTimeInterval(double seconds, bool repeats, std::function<void()> action);
    // Fires at once, without changing the schedule (a non-repeating timer is then spent).
    void fire();
    void invalidate();
    bool isValid() const;
    double timeInterval() const;

private:
    struct Private;
    Private *d;
    friend class Clock;

    void disarm();
    void onRealTimeout();
    void startReal(qint64 firstMs);
    // The virtual clock's side: the earliest timer due at or before limitMs (in ms
    // since the epoch), firing one that is due, moving every scheduled timer between
    // the clocks, and shifting virtual due times when the clock is set.
    static Timer *nextDueTimer(qint64 limitMs, qint64 *dueMs);
    void fireFromSchedule();
    static void switchAll(bool toVirtual, qint64 nowMs);
    static void shiftVirtual(qint64 deltaMs);
};
