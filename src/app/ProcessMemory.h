// The memory of this process as the kernel counts it, for the start-up probe and its
// yardstick window (header-only: the yardstick links nothing of the app).
#pragma once

#include <QByteArray>
#include <QFile>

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

} // namespace ProcessMemory
