/*
 * Tests the shared default NotificationCenter. Observers are registered under a key pointer and a
 * name, and a post calls the handlers for that name synchronously, on the posting thread, passing
 * name, object and userInfo. removeObserver drops a key's entries for one name or for all names.
 * Handlers may remove, add or post again during a post. Since every test shares the one center,
 * each removes its observers before returning, so later counts start from zero.
 */
#include "platform/foundation/NotificationCenter.h"

#include <QtTest>

#include <atomic>
#include <thread>

class TestNotificationCenter : public QObject
{
    Q_OBJECT
private:
    NotificationCenter &center() { return NotificationCenter::defaultCenter(); }

private slots:
    void postReachesObserversOfThatNameSynchronously()
    {
        int a = 0, b = 0;
        QList<Notification> seen;
        // &a and &b serve only as distinct keys; the handlers count calls through captured
        // references.
        center().addObserver(&a, "loginSuccess", [&](const Notification &n) {
            ++a;
            seen << n;
        });
        center().addObserver(&b, "loginOrNot", [&](const Notification &) { ++b; });
        center().postNotificationName("loginSuccess", QStringLiteral("1"), {{"address", QStringLiteral("西湖")}});
        QCOMPARE(a, 1); // already, before the post returned
        QCOMPARE(b, 0);
        QCOMPARE(seen.first().name, QStringLiteral("loginSuccess"));
        QCOMPARE(seen.first().object.toString(), QStringLiteral("1"));
        QCOMPARE(seen.first().userInfo.value("address").toString(), QStringLiteral("西湖"));
        center().removeObserver(&a);
        center().removeObserver(&b);
    }

    void removeObserverRemovesAllItsEntries()
    {
        int calls = 0;
        center().addObserver(this, "x", [&](const Notification &) { ++calls; });
        center().addObserver(this, "x", [&](const Notification &) { ++calls; });
        center().addObserver(this, "y", [&](const Notification &) { ++calls; });
        QCOMPARE(center().observerCount("x"), 2);
        // Removing by key and name leaves the two "x" entries of the same key in place.
        center().removeObserver(this, "y");
        center().postNotificationName("y");
        QCOMPARE(calls, 0);
        center().removeObserver(this);
        QCOMPARE(center().observerCount("x"), 0);
        center().postNotificationName("x");
        QCOMPARE(calls, 0);
    }

    void handlerMayRemoveItselfAndOthers()
    {
        int first = 0, second = 0, third = 0;
        // first removes itself and second from inside the post. second comes later in that same
        // post and must not be called.
        center().addObserver(&first, "n", [&](const Notification &) {
            ++first;
            center().removeObserver(&first);
            center().removeObserver(&second); // not yet called in this post: must not be
        });
        center().addObserver(&second, "n", [&](const Notification &) { ++second; });
        center().addObserver(&third, "n", [&](const Notification &) {
            ++third;
            // Adds a second entry under &third during the post; it is first called by the next
            // post.
            center().addObserver(&third, "n", [&](const Notification &) { ++third; });
        });
        center().postNotificationName("n");
        QCOMPARE(first, 1);
        QCOMPARE(second, 0);
        QCOMPARE(third, 1); // the observer added during the post is not called in it
        center().postNotificationName("n");
        QCOMPARE(first, 1);
        // The second post calls both entries under &third, so third goes from 1 to 1 + 2 = 3,
        // while the removed first stays at 1.
        QCOMPARE(third, 1 + 2);
        center().removeObserver(&third);
        QCOMPARE(center().observerCount("n"), 0);
    }

    void handlerMayPostAgain()
    {
        QStringList order;
        center().addObserver(this, "outer", [&](const Notification &) {
            order << "outer";
            center().postNotificationName("inner");
        });
        center().addObserver(this, "inner", [&](const Notification &) { order << "inner"; });
        center().postNotificationName("outer");
        // inner is already in the list when the outer post returns, so a nested post runs at once
        // rather than after the outer one.
        QCOMPARE(order, QStringList({"outer", "inner"}));
        center().removeObserver(this);
    }

    void postRunsOnThePostingThread()
    {
        std::atomic<bool> sameThread{false};
        std::thread::id poster;
        center().addObserver(this, "downloadCodeImg",
                             [&](const Notification &) { sameThread = std::this_thread::get_id() == poster; });
        std::thread other([&] {
            // poster is set on the same thread that then runs the handler, so reading it there
            // needs no extra synchronisation.
            poster = std::this_thread::get_id();
            center().postNotificationName("downloadCodeImg");
        });
        other.join();
        QVERIFY(sameThread);
        center().removeObserver(this);
    }

    void concurrentPostsAndRemovals()
    {
        std::atomic<int> calls{0};
        std::atomic<bool> stop{false};
        std::thread poster([&] {
            while (!stop)
                center().postNotificationName("busy");
        });
        // Fifty array elements give fifty distinct key addresses. They are added and removed in
        // each of 200 rounds while the other thread keeps posting.
        int keys[50];
        for (int round = 0; round < 200; ++round) {
            for (int &k : keys)
                center().addObserver(&k, "busy", [&](const Notification &) { ++calls; });
            for (int &k : keys)
                center().removeObserver(&k);
        }
        stop = true;
        poster.join();
        // No entry outlives its removal, even with posts running concurrently.
        QCOMPARE(center().observerCount("busy"), 0);
    }
};

QTEST_GUILESS_MAIN(TestNotificationCenter)
#include "tst_NotificationCenter.moc"
