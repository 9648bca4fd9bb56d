/*
 * Hooks Qt's object creation and destruction before main, so every QObject made adjusts a live
 * count and, in "classes" mode, a set of the live objects. report then prints one line from the
 * process status, the allocator's statistics and these counts. After that line, reportClasses
 * prints each class whose number changed since the previous report. When the variable is unset or
 * the hook table is too short, nothing is hooked and report prints nothing.
 */
#include "MemoryCensus.h"

#include "platform/foundation/ProcessStatus.h"

#include <QApplication>
#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QWidget>

#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <unordered_set>

// Qt's hook table for debugging tools (exported by Qt Core; its private header only
// names the slots): slot 3 is called for every QObject made, slot 4 for every one gone.
extern quintptr Q_CORE_EXPORT qtHookData[];

namespace {

enum HookSlot { HookDataSize = 1, AddQObject = 3, RemoveQObject = 4 };

const QByteArray kMode = qgetenv("VEROLT_MEMORY_CENSUS");
const bool kClasses = kMode == "classes";

std::atomic<long> g_live{0};
std::mutex g_mutex;
// Created only in "classes" mode; the hooks may run on any thread, which is why the set is locked
// and the count is atomic.
std::unordered_set<QObject *> *g_objects = nullptr;

void added(QObject *o)
{
    ++g_live;
    if (kClasses) {
        std::lock_guard lock(g_mutex);
        g_objects->insert(o);
    }
}

void removed(QObject *o)
{
    --g_live;
    if (kClasses) {
        std::lock_guard lock(g_mutex);
        g_objects->erase(o);
    }
}

// Before main: the objects the test makes first must be counted from their birth.
const bool g_hooked = [] {
    // The table's first slot gives its length, which must exceed RemoveQObject for slot 4 to
    // exist.
    if (kMode.isEmpty() || qtHookData[HookDataSize] <= RemoveQObject)
        return false;
    if (kClasses)
        g_objects = new std::unordered_set<QObject *>;
    qtHookData[AddQObject] = reinterpret_cast<quintptr>(&added);
    qtHookData[RemoveQObject] = reinterpret_cast<quintptr>(&removed);
    return true;
}();

void reportClasses()
{
    // Static, so it survives between reports; on the first report every class counts as a change
    // from zero.
    static QHash<QByteArray, long> previous;
    QHash<QByteArray, long> now;
    {
        std::lock_guard lock(g_mutex);
        for (QObject *o : *g_objects)
            ++now[o->metaObject()->className()];
    }
    QMap<QByteArray, long> changes;
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        if (it.value() != previous.value(it.key()))
            changes.insert(it.key(), it.value() - previous.value(it.key()));
    }
    for (auto it = previous.cbegin(); it != previous.cend(); ++it) {
        // A class with no live objects left counts as minus its earlier number, e.g. 3 before and
        // none now prints -3.
        if (!now.contains(it.key()))
            changes.insert(it.key(), -it.value());
    }
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        std::printf("census   %+ld %s (%ld live)\n", it.value(), it.key().constData(), now.value(it.key()));
    previous = now;
}

} // namespace

void MemoryCensus::report(const QString &label)
{
    if (!g_hooked)
        return;
    // Trimming before mallinfo2 is read means the heap-free figure shows what trimming could not
    // return.
    if (kMode == "trim")
        malloc_trim(0);
    const struct mallinfo2 heap = mallinfo2();
    using ProcessStatus::value;
    // The allocator's byte counts are divided by 1024 before printing.
    std::printf("census %s rss=%ld anon=%ld file=%ld shmem=%ld heap-used=%zu heap-free=%zu mmapped=%zu "
                "threads=%ld objects=%ld widgets=%lld\n",
                qPrintable(label), value("VmRSS:"), value("RssAnon:"), value("RssFile:"), value("RssShmem:"),
                heap.uordblks / 1024, heap.fordblks / 1024, heap.hblkhd / 1024, value("Threads:"), g_live.load(),
                qApp ? static_cast<long long>(QApplication::allWidgets().size()) : 0LL);
    if (kClasses)
        reportClasses();
    std::fflush(stdout);
}
