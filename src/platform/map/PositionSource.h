// Where position fixes come from. The location service owns one; the default is Qt
// Positioning's (the system's source, or the one VEROLT_POSITION_SOURCE names, such
// as the NMEA replay of the local run); tests hand the service a FakePositionSource.
#pragma once

#include "platform/map/GeoTypes.h"

#include <QObject>
#include <QString>
#include <memory>

class PositionSource : public QObject
{
    Q_OBJECT
public:
    ~PositionSource() override;
    virtual void startUpdates() = 0;
    virtual void stopUpdates() = 0;

signals:
    void positionUpdated(CLLocationCoordinate2D fix);
    // No source, no permission, or the source gave up.
    void failed(const QString &reason);
};

// Qt Positioning's source: the plugin VEROLT_POSITION_SOURCE names, else the system's.
class QtPositionSource : public PositionSource
{
    Q_OBJECT
public:
    QtPositionSource();
    ~QtPositionSource() override;
    // How often the source is asked for a fix.
    static constexpr int UpdateIntervalMs = 5000;
    void startUpdates() override;
    void stopUpdates() override;

private:
    void startNow();
    struct Private;
    std::unique_ptr<Private> d;
};

// Tests: fixes and failures on demand, delivered synchronously while started.
class FakePositionSource : public PositionSource
{
    Q_OBJECT
public:
    void startUpdates() override
    {
        m_running = true;
        ++m_starts;
    }
    void stopUpdates() override { m_running = false; }
    bool isRunning() const { return m_running; }
    int startCount() const { return m_starts; }
    // Ignored while stopped, as a stopped source sends nothing.
    void pushFix(CLLocationCoordinate2D fix);
    void fail(const QString &reason);

private:
    bool m_running = false;
    int m_starts = 0;
};
