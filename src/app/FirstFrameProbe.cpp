/*
 * Reports the first paint of a top-level window once, when VEROLT_FIRST_FRAME_PROBE is set
 * non-empty. An application-wide event filter catches that paint. On the next event-loop turn it
 * tells ProcessMemory whether the WebEngine core library is mapped.
 */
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

// Searches this process's memory map for the library name; returns false if the map can't be read.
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
                QTimer::singleShot(0, this, [] { ProcessMemory::reportFirstFrameAndEnd(webEngineMapped()); });
            }
        }
        // Every event passes on unchanged.
        return false;
    }

private:
    bool m_seen = false;
};

} // namespace

void FirstFrameProbe::installIfRequested()
{
    // Nothing is installed when the variable is unset or empty, or when no application exists; the
    // probe is parented to the application.
    if (qEnvironmentVariableIsEmpty("VEROLT_FIRST_FRAME_PROBE") || !QCoreApplication::instance())
        return;
    QCoreApplication::instance()->installEventFilter(new Probe(QCoreApplication::instance()));
}
