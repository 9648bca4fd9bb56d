/*
 * Builds a DriverInfo by copying each argument into its matching field. The constructor does no
 * checking, so coordinates, level and count are stored exactly as given.
 */
#include "model/DriverInfo.h"

DriverInfo::DriverInfo(const QImage &pic, const QString &name, const QString &status, float level,
                       const QString &experience, qint64 count, const QString &distance, const QString &tel, float lat,
                       float lon, const QString &bh)
    : m_pic(pic),
      m_name(name),
      m_status(status),
      m_level(level),
      m_experience(experience),
      m_count(count),
      m_distance(distance),
      m_tel(tel),
      m_lat(lat),
      m_lon(lon),
      m_bh(bh)
{
}
