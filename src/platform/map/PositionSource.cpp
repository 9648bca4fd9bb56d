#include "platform/map/PositionSource.h"

#include "platform/foundation/FirstFrameGate.h"
#include "platform/foundation/SystemLog.h"
#include "platform/map/MapLog.h"

#include <QFile>
#include <QGeoPositionInfoSource>
#include <QNmeaPositionInfoSource>
#include <QPointer>
#include <QVariantMap>

#include <algorithm>

PositionSource::~PositionSource() = default;

struct QtPositionSource::Private
{
    QGeoPositionInfoSource *source = nullptr;
    bool tried = false;
    bool wanted = false; // started and not stopped since
};

QtPositionSource::QtPositionSource() : d(std::make_unique<Private>()) {}

QtPositionSource::~QtPositionSource()
{
    if (d->source)
        d->source->stopUpdates();
}

void QtPositionSource::startUpdates()
{
    d->wanted = true;
    // Finding the system's source loads its plugins: that waits for the first frame.
    QPointer<QtPositionSource> self(this);
    FirstFrameGate::whenOpen([self] {
        if (self && self->d->wanted)
            self->startNow();
    });
}

void QtPositionSource::startNow()
{
    if (!d->tried) {
        d->tried = true;
        // The local run names its NMEA replay here ("nmea" with the file in
        // VEROLT_NMEA_FILE), or another Qt source plugin; otherwise Qt picks the system's.
        const QString named = qEnvironmentVariable("VEROLT_POSITION_SOURCE");
        const QString file = qEnvironmentVariable("VEROLT_NMEA_FILE");
        if (named == QLatin1String("nmea") && !file.isEmpty()) {
            // A recorded track, replayed at the pace of its own time stamps.
            auto *device = new QFile(file, this);
            if (device->open(QIODevice::ReadOnly)) {
                auto *nmea = new QNmeaPositionInfoSource(QNmeaPositionInfoSource::SimulationMode, this);
                nmea->setDevice(device);
                d->source = nmea;
            } else {
                SystemLog::log(lcMap(), QStringLiteral("location: cannot read the position replay %1").arg(file));
            }
        } else if (!named.isEmpty()) {
            d->source = QGeoPositionInfoSource::createSource(named, QVariantMap(), this);
            if (!d->source)
                SystemLog::log(lcMap(), QStringLiteral("location: no position source named %1").arg(named));
        } else {
            d->source = QGeoPositionInfoSource::createDefaultSource(this);
        }
        if (d->source) {
            connect(d->source, &QGeoPositionInfoSource::positionUpdated, this, [this](const QGeoPositionInfo &info) {
                if (info.isValid())
                    emit positionUpdated({info.coordinate().latitude(), info.coordinate().longitude()});
            });
            connect(d->source, &QGeoPositionInfoSource::errorOccurred, this, [this](QGeoPositionInfoSource::Error e) {
                static const char *names[] = {"access denied", "closed", "unknown source error", "no error",
                                              "update timed out"};
                const int i = int(e);
                emit failed(QString::fromLatin1(i >= 0 && i < 5 ? names[i] : "position error"));
            });
        }
    }
    if (!d->source) {
        // Reported later, as a source would, not from inside the caller's start.
        QMetaObject::invokeMethod(
            this, [this] { emit failed(QStringLiteral("no position source")); }, Qt::QueuedConnection);
        return;
    }
    // The map acts on moves of hundreds of metres: a fix every few seconds is plenty,
    // and a customer standing still is not woken every second for nothing.
    d->source->setUpdateInterval(std::max(d->source->minimumUpdateInterval(), UpdateIntervalMs));
    d->source->startUpdates();
}

void QtPositionSource::stopUpdates()
{
    d->wanted = false;
    if (d->source)
        d->source->stopUpdates();
}

void FakePositionSource::pushFix(CLLocationCoordinate2D fix)
{
    if (m_running)
        emit positionUpdated(fix);
}

void FakePositionSource::fail(const QString &reason)
{
    emit failed(reason);
}
