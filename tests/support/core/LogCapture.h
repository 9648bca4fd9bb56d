// The platform log's lines for the length of a scope, kept instead of printed. Lines
// may arrive from any thread (request completions log on the URL session's worker), so
// they are kept under a lock, and in storage that outlives the scope: a worker that
// picked up the sink just before the scope ended still writes somewhere valid. The
// normal log is back when the scope ends, even when a check failed halfway.
#pragma once

#include "platform/foundation/SystemLog.h"

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

#include <memory>

class LogCapture
{
public:
    LogCapture() : m_kept(std::make_shared<Kept>())
    {
        SystemLog::setSinkForTesting([kept = m_kept](const QString &line) {
            QMutexLocker lock(&kept->mutex);
            kept->lines << line;
        });
    }
    ~LogCapture() { SystemLog::setSinkForTesting(nullptr); }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    // The lines so far, oldest first.
    QStringList lines() const
    {
        QMutexLocker lock(&m_kept->mutex);
        return m_kept->lines;
    }
    void clear()
    {
        QMutexLocker lock(&m_kept->mutex);
        m_kept->lines.clear();
    }

private:
    struct Kept
    {
        QMutex mutex;
        QStringList lines;
    };
    std::shared_ptr<Kept> m_kept;
};
