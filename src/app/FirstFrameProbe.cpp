#include "app/FirstFrameProbe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

namespace {

// "VmHWM" (the peak) or "VmRSS" (now) of this process, in KiB.
long statusKib(const char *field)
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

bool webEngineMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    return maps.readAll().contains("libQt6WebEngineCore");
}

class Probe : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            auto *widget = qobject_cast<QWidget *>(watched);
            if (widget && widget->isWindow()) {
                m_seen = true;
                // Queued: the paint this event starts must have finished first.
                QTimer::singleShot(0, this, [] {
                    std::printf("first-frame webengine-mapped=%s hwm-kib=%ld\n", webEngineMapped() ? "yes" : "no",
                                statusKib("VmHWM:"));
                    std::fflush(stdout);
                    // With a settling time the app goes on (its deferred work runs) and
                    // reports its memory once more before it ends.
                    const int settleMs = qEnvironmentVariableIntValue("VEROLT_FIRST_FRAME_SETTLE_MS");
                    if (settleMs <= 0)
                        std::_Exit(0);
                    QTimer::singleShot(settleMs, [] {
                        std::printf("settled hwm-kib=%ld rss-kib=%ld\n", statusKib("VmHWM:"), statusKib("VmRSS:"));
                        std::fflush(stdout);
                        std::_Exit(0);
                    });
                });
            }
        }
        return false;
    }

private:
    bool m_seen = false;
};

} // namespace

void FirstFrameProbe::installIfRequested()
{
    if (qEnvironmentVariableIsEmpty("VEROLT_FIRST_FRAME_PROBE") || !QCoreApplication::instance())
        return;
    QCoreApplication::instance()->installEventFilter(new Probe(QCoreApplication::instance()));
}
