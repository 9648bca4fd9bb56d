#include "app/FirstFrameProbe.h"

#include "app/ProcessMemory.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

namespace {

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
                                ProcessMemory::statusKib("VmHWM:"));
                    std::fflush(stdout);
                    // With a settling time the app goes on (its deferred work runs) and
                    // reports its memory once more before it ends.
                    const int settleMs = qEnvironmentVariableIntValue("VEROLT_FIRST_FRAME_SETTLE_MS");
                    if (settleMs <= 0)
                        std::_Exit(0);
                    QTimer::singleShot(settleMs, [] {
                        std::printf("settled hwm-kib=%ld rss-kib=%ld\n", ProcessMemory::statusKib("VmHWM:"), ProcessMemory::statusKib("VmRSS:"));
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
