/*
 * Tests MainQueue::async: work runs later, never inline, and in posting order. Work posted from a
 * std::thread runs on the main thread, as isMainThread reports.
 */
#include "platform/foundation/MainQueue.h"

#include <QtTest>

#include <atomic>
#include <thread>

class TestMainQueue : public QObject
{
    Q_OBJECT
private slots:
    void runsLaterInPostingOrder()
    {
        QList<int> ran;
        for (int i = 0; i < 5; ++i)
            MainQueue::async([&ran, i] { ran << i; });
        QVERIFY(ran.isEmpty()); // never inline, also from the main thread
        QTRY_COMPARE(ran, QList<int>({0, 1, 2, 3, 4}));
    }

    void workFromAnotherThreadRunsOnTheMainThread()
    {
        // The locals are captured by reference, and QTRY_VERIFY keeps this function alive until
        // the closure has run.
        std::atomic<bool> ranOnMain{false};
        std::atomic<bool> ran{false};
        bool postedFromMain = true;
        std::thread other([&] {
            postedFromMain = MainQueue::isMainThread();
            MainQueue::async([&] {
                ranOnMain = MainQueue::isMainThread();
                ran = true;
            });
        });
        other.join();
        QTRY_VERIFY(ran.load());
        QVERIFY(ranOnMain);
        // postedFromMain is only read after join, which orders the other thread's write before
        // this read.
        QVERIFY(!postedFromMain);
        QVERIFY(MainQueue::isMainThread());
    }
};

QTEST_GUILESS_MAIN(TestMainQueue)
#include "tst_MainQueue.moc"
