// This process as the kernel counts it (header-only: the start-up yardstick window
// links nothing of the app).
#pragma once

#include <QByteArray>
#include <QFile>
#include <QtGlobal>

namespace ProcessStatus {

// A field of /proc/self/status, e.g. "VmHWM:" (peak resident KiB), "VmRSS:", "RssAnon:"
// or "Threads:" (a count); 0 when unknown.
inline long value(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

} // namespace ProcessStatus
