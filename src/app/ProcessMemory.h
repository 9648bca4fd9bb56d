// The memory of this process as the kernel counts it, for the start-up probe and its
// yardstick window (header-only: the yardstick links nothing of the app).
#pragma once

#include <QByteArray>
#include <QFile>
#include <QTimer>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>

namespace ProcessMemory {

// A field of /proc/self/status in KiB: "VmHWM:" (the peak) or "VmRSS:" (now); 0 when unknown.
inline long statusKib(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field)) + 1).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

// The probe's report at the first frame, then the end of the process. With a settling
// time (VEROLT_FIRST_FRAME_SETTLE_MS) the process goes on, its deferred work runs, and it
// reports its memory once more before it ends.
inline void reportFirstFrameAndEnd(bool webEngineMapped)
{
    std::printf("first-frame webengine-mapped=%s hwm-kib=%ld\n", webEngineMapped ? "yes" : "no", statusKib("VmHWM:"));
    std::fflush(stdout);
    const int settleMs = qEnvironmentVariableIntValue("VEROLT_FIRST_FRAME_SETTLE_MS");
    if (settleMs <= 0)
        std::_Exit(0);
    QTimer::singleShot(settleMs, [] {
        std::printf("settled hwm-kib=%ld rss-kib=%ld\n", statusKib("VmHWM:"), statusKib("VmRSS:"));
        std::fflush(stdout);
        std::_Exit(0);
    });
}

} // namespace ProcessMemory
