/*
 * Exercises Timer against the virtual clock that VirtualClockScope installs. Inside a scope,
 * Clock::now() stays put until advance() moves it, and each advance fires the timers that fall
 * due, in due order, at their exact moments. Each test schedules timers with
 * scheduleWithTimeInterval (interval in seconds, repeat flag, action), advances the clock and
 * compares what the actions recorded. The last two tests leave the virtual clock and let
 * QTRY_COMPARE spin the real event loop, checking that timers carry over between the two clocks.
 */
#include "core/VirtualClockScope.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Timer.h"

#include <QtTest>

#include <memory>

namespace {

// Fixed virtual start in UTC; every scope below begins here, so msSinceStart() reads 0 right after
// a scope opens.
const QDateTime kStart(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC);

// Under the virtual clock this equals the sum of the advances so far, e.g. 999 + 5000 = 5999.
qint64 msSinceStart()
{
    return kStart.msecsTo(Clock::now());
}

} // namespace

class TestTimer : public QObject
{
    Q_OBJECT
private slots:
    void virtualClockMovesOnlyWhenAdvanced()
    {
        QVERIFY(!Clock::isVirtual());
        {
            // The scope switches Clock to virtual mode for its lifetime and back to real time when
            // it is destroyed.
            VirtualClockScope clock(kStart);
            QVERIFY(Clock::isVirtual());
            QCOMPARE(Clock::now(), kStart);
            clock.advance(1500);
            QCOMPARE(msSinceStart(), 1500);
            // setVirtualNow may move the clock backwards; the scope takes the new value as it is.
            Clock::setVirtualNow(kStart.addSecs(-30));
            QCOMPARE(Clock::now(), kStart.addSecs(-30));
        }
        QVERIFY(!Clock::isVirtual());
        // Back on the real clock the time is within a minute of the system time, a margin that
        // leaves room for a slow run.
        QVERIFY(qAbs(Clock::now().msecsTo(QDateTime::currentDateTime())) < 60000);
    }

    void oneShotFiresOnceAtItsMoment()
    {
        VirtualClockScope clock(kStart);
        Timer timer;
        QList<qint64> firedAt;
        timer.scheduleWithTimeInterval(1.0, false, [&] { firedAt << msSinceStart(); });
        QVERIFY(timer.isValid());
        QCOMPARE(timer.timeInterval(), 1.0);
        clock.advance(999);
        QVERIFY(firedAt.isEmpty());
        // One advance that overshoots the due time still records 1000, not 5999: the clock is
        // stepped to each due moment before the action runs.
        clock.advance(5000);
        QCOMPARE(firedAt, QList<qint64>{1000});
        QVERIFY(!timer.isValid());
        QCOMPARE(msSinceStart(), 5999);
    }

    void repeatingTimerTicksEverySecond()
    {
        VirtualClockScope clock(kStart);
        Timer timer;
        QList<qint64> firedAt;
        timer.scheduleWithTimeInterval(1.0, true, [&] { firedAt << msSinceStart(); });
        // With a 1 s interval, 60000 ms gives ticks at 1000, 2000, ... 60000, so a tick falling
        // exactly at the end of the advance fires too.
        clock.advance(60000);
        QCOMPARE(firedAt.size(), 60);
        for (int i = 0; i < 60; ++i)
            QCOMPARE(firedAt.at(i), qint64(i + 1) * 1000);
        // A repeating timer stays valid after firing; only the one-shot in the test above became
        // invalid.
        QVERIFY(timer.isValid());
    }

    void dueTimersFireInOrderOfDueTimeThenScheduling()
    {
        VirtualClockScope clock(kStart);
        Timer late, early, tieA, tieB;
        QStringList order;
        late.scheduleWithTimeInterval(3, false, [&] { order << "late"; });
        early.scheduleWithTimeInterval(1, false, [&] { order << "early"; });
        tieA.scheduleWithTimeInterval(2, false, [&] { order << "tieA"; });
        // tieA and tieB are both due at 2000; the one scheduled first runs first.
        tieB.scheduleWithTimeInterval(2, false, [&] { order << "tieB"; });
        clock.advance(10000);
        QCOMPARE(order, QStringList({"early", "tieA", "tieB", "late"}));
    }

    void timerCreatedDuringAFiringFiresInTheSameAdvance()
    {
        VirtualClockScope clock(kStart);
        Timer first;
        std::unique_ptr<Timer> second;
        QList<qint64> secondAt;
        first.scheduleWithTimeInterval(1, false, [&] {
            second = std::make_unique<Timer>();
            // Scheduled at 1000 during the first action, this one is due at 1500, still inside the
            // 2000 ms advance, so it fires in that same advance.
            second->scheduleWithTimeInterval(0.5, false, [&] { secondAt << msSinceStart(); });
        });
        clock.advance(2000);
        QCOMPARE(secondAt, QList<qint64>{1500});
    }

    void timerInvalidatedDuringAFiringDoesNotFire()
    {
        VirtualClockScope clock(kStart);
        Timer killer, victim, selfStopping;
        bool victimFired = false;
        int ticks = 0;
        // killer and victim are both due at 1000 and killer was scheduled first, so it invalidates
        // victim before victim's turn.
        killer.scheduleWithTimeInterval(1, false, [&] { victim.invalidate(); });
        victim.scheduleWithTimeInterval(1, false, [&] { victimFired = true; });
        // Stops itself from inside its own action on the third tick; no fourth tick may follow.
        selfStopping.scheduleWithTimeInterval(1, true, [&] {
            if (++ticks == 3)
                selfStopping.invalidate();
        });
        clock.advance(10000);
        QVERIFY(!victimFired);
        QVERIFY(!victim.isValid());
        QCOMPARE(ticks, 3);
        QVERIFY(!selfStopping.isValid());
    }

    void destroyedTimersAreForgotten()
    {
        VirtualClockScope clock(kStart);
        bool fired = false;
        auto timer = std::make_unique<Timer>();
        timer->scheduleWithTimeInterval(1, true, [&] { fired = true; });
        // Destroyed before the advance; its action must never run.
        timer.reset();

        // A timer whose own action destroys it (a screen closing on its last tick).
        auto *selfDeleting = new Timer;
        int selfTicks = 0;
        selfDeleting->scheduleWithTimeInterval(1, true, [&] {
            ++selfTicks;
            // The timer is deleted while its own action runs; the advance must not touch it
            // afterwards, so it ticks once only.
            delete selfDeleting;
        });
        clock.advance(5000);
        QVERIFY(!fired);
        QCOMPARE(selfTicks, 1);
    }

    void settingTheClockFiresNothing()
    {
        VirtualClockScope clock(kStart);
        Timer timer;
        int fired = 0;
        timer.scheduleWithTimeInterval(10, false, [&] { ++fired; });
        clock.advance(4000);
        // A jump of one hour fires nothing: the due time counts only time passed through
        // advance(), so 4000 + 5999 = 9999 ms is still short of 10 s and the last 1 ms fires it.
        Clock::setVirtualNow(kStart.addSecs(3600));
        QCOMPARE(fired, 0);
        clock.advance(5999);
        QCOMPARE(fired, 0);
        clock.advance(1);
        QCOMPARE(fired, 1);
    }

    void fireRunsAtOnce()
    {
        VirtualClockScope clock(kStart);
        Timer once, repeating;
        int onceCount = 0, repeatingCount = 0;
        once.scheduleWithTimeInterval(1, false, [&] { ++onceCount; });
        repeating.scheduleWithTimeInterval(1, true, [&] { ++repeatingCount; });
        // fire() runs the action at once, outside any advance.
        once.fire();
        repeating.fire();
        QCOMPARE(onceCount, 1);
        QVERIFY(!once.isValid()); // spent
        QCOMPARE(repeatingCount, 1);
        clock.advance(1000);
        QCOMPARE(onceCount, 1);
        // The manual fire did not move the repeating timer's schedule: its next tick still came at
        // 1000.
        QCOMPARE(repeatingCount, 2); // its schedule did not move
        // Firing a spent one-shot does nothing.
        once.fire();
        QCOMPARE(onceCount, 1);
    }

    void zeroIntervalRepeatingTimerCannotSpinForever()
    {
        VirtualClockScope clock(kStart);
        Timer timer;
        int ticks = 0;
        timer.scheduleWithTimeInterval(0, true, [&] { ++ticks; });
        // A 10 ms advance gives exactly 10 ticks, so a zero interval yields one tick per
        // millisecond rather than an endless loop at one instant.
        clock.advance(10);
        QCOMPARE(ticks, 10);
    }

    void rescheduleReplacesTheOldSchedule()
    {
        VirtualClockScope clock(kStart);
        Timer timer;
        QStringList fired;
        timer.scheduleWithTimeInterval(1, false, [&] { fired << "old"; });
        // Scheduling again on the same Timer replaces the first schedule and action; "old" never
        // fires.
        timer.scheduleWithTimeInterval(2, false, [&] { fired << "new"; });
        clock.advance(3000);
        QCOMPARE(fired, QStringList{"new"});
    }

    void realTimeUsesTheEventLoop()
    {
        Timer timer;
        int ticks = 0;
        timer.scheduleWithTimeInterval(0.01, true, [&] {
            if (++ticks == 3)
                timer.invalidate();
        });
        // No virtual clock here: QTRY_COMPARE runs the event loop until three real 10 ms ticks
        // have come.
        QTRY_COMPARE(ticks, 3);
        QVERIFY(!timer.isValid());
    }

    void scheduledTimersMoveBetweenTheClocks()
    {
        Timer timer;
        int fired = 0;
        // Scheduled on the real clock; once the virtual scope opens, the same timer is driven by
        // advance().
        timer.scheduleWithTimeInterval(3600, false, [&] { ++fired; });
        {
            VirtualClockScope clock(kStart);
            clock.advance(3600 * 1000 + 1000);
            QCOMPARE(fired, 1);
        }
        // And back: a virtual timer left over continues on the real clock.
        Timer leftOver;
        {
            VirtualClockScope clock(kStart);
            // Scheduled inside the scope but not yet due when the scope ends, so it has to fire
            // later on the real clock.
            leftOver.scheduleWithTimeInterval(0.02, false, [&] { ++fired; });
        }
        QTRY_COMPARE(fired, 2);
    }
};

// Runs the slots with a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestTimer)
#include "tst_Timer.moc"
