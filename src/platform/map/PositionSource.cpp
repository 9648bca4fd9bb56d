#include "platform/map/PositionSource.h"

PositionSource::~PositionSource() = default;

struct QtPositionSource::Private {};

QtPositionSource::QtPositionSource() : d(std::make_unique<Private>()) {}
QtPositionSource::~QtPositionSource() = default;
void QtPositionSource::startUpdates() { emit failed(QStringLiteral("no position source")); }
void QtPositionSource::stopUpdates() {}

void FakePositionSource::pushFix(CLLocationCoordinate2D fix)
{
    if (m_running)
        emit positionUpdated(fix);
}

void FakePositionSource::fail(const QString &reason)
{
    emit failed(reason);
}
