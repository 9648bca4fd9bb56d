// The memory of this process as the kernel counts it, for the start-up probe and its
// yardstick window (header-only: the yardstick links nothing of the app).
#pragma once

#include "platform/foundation/ProcessStatus.h"

#include <QTimer>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>

namespace ProcessMemory {

// The probe's report at the first frame, then the end of the process. With a settling
// time (VEROLT_FIRST_FRAME_SETTLE_MS) the process goes on, its deferred work runs, and it
// reports its memory once more before it ends.
inline void reportFirstFrameAndEnd(bool webEngineMapped)
{
    std::printf("first-frame webengine-mapped=%s hwm-kib=%ld\n", webEngineMapped ? "yes" : "no",
                ProcessStatus::value("VmHWM:"));
    std::fflush(stdout);
    const int settleMs = qEnvironmentVariableIntValue("VEROLT_FIRST_FRAME_SETTLE_MS");
    if (settleMs <= 0)
        std::_Exit(0);
    QTimer::singleShot(settleMs, [] {
        std::printf("settled hwm-kib=%ld rss-kib=%ld\n", ProcessStatus::value("VmHWM:"),
                    ProcessStatus::value("VmRSS:"));
        std::fflush(stdout);
        std::_Exit(0);
    });
}

} // namespace ProcessMemory
