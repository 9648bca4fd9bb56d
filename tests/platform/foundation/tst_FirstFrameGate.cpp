/*
 * Checks that FirstFrameGate runs work passed to whenOpen at once while open, keeps work queued
 * while held, including work queued from another thread, and runs it in queue order exactly once
 * when opened. It also checks that work run during the opening may queue more, which then runs
 * straight away.
 */
#include "platform/foundation/FirstFrameGate.h"

#include <QtTest>

#include <thread>

class TestFirstFrameGate : public QObject
{
    Q_OBJECT
private slots:
    // Reopening after each test keeps a held gate from leaking into the next test.
    void cleanup() { FirstFrameGate::open(); }

    void openRunsAtOnce()
    {
        QVERIFY(FirstFrameGate::isOpen());
        bool ran = false;
        FirstFrameGate::whenOpen([&] { ran = true; });
        QVERIFY(ran);
    }

    void heldKeepsWorkUntilOpenedInOrder()
    {
        QList<int> ran;
        FirstFrameGate::hold();
        FirstFrameGate::whenOpen([&] { ran << 1; });
        // The thread is joined before the checks, so ran is only touched on this thread when open
        // runs the queue.
        std::thread other([&] { FirstFrameGate::whenOpen([&] { ran << 2; }); });
        other.join();
        QVERIFY(!FirstFrameGate::isOpen());
        QVERIFY(ran.isEmpty());
        FirstFrameGate::open();
        QCOMPARE(ran, QList<int>({1, 2}));
        FirstFrameGate::open(); // nothing runs twice
        QCOMPARE(ran, QList<int>({1, 2}));
    }

    // Work run at the opening may ask for more; that runs at once too.
    void workMayAskAgainWhileOpening()
    {
        QList<int> ran;
        FirstFrameGate::hold();
        FirstFrameGate::whenOpen([&] {
            ran << 1;
            FirstFrameGate::whenOpen([&] { ran << 2; });
        });
        FirstFrameGate::open();
        QCOMPARE(ran, QList<int>({1, 2}));
    }
};

QTEST_GUILESS_MAIN(TestFirstFrameGate)
#include "tst_FirstFrameGate.moc"
