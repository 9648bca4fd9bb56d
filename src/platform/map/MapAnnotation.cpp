/*
 * Default titles and subtitles are empty; only the user location has a fixed title.
 */
#include "platform/map/MapAnnotation.h"

MapAnnotation::~MapAnnotation() = default;

QString MapAnnotation::title() const
{
    return QString();
}

QString MapAnnotation::subtitle() const
{
    return QString();
}

QString UserLocation::title() const
{
    return QStringLiteral("当前位置");
}
