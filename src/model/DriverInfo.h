// One driver as the nearby-driver reply (or an order's driver position) gives him.
// A plain value, set once by the constructor: every field is a Qt implicitly shared
// type or a number, so lists of drivers copy cheaply between threads and screens.
#pragma once

#include <QImage>
#include <QString>

class DriverInfo
{
public:
    DriverInfo() = default;
    DriverInfo(const QImage &pic, const QString &name, const QString &status, float level, const QString &experience,
               qint64 count, const QString &distance, const QString &tel, float lat, float lon, const QString &bh);

    QImage dDriverPic() const { return m_pic; }
    QString dDriverName() const { return m_name; }
    QString dDriverStatus() const { return m_status; }
    float dDriverLevel() const { return m_level; }
    QString dDriverExperience() const { return m_experience; }
    qint64 dDriverCount() const { return m_count; }
    QString dDriverDistance() const { return m_distance; }
    QString dDriverTel() const { return m_tel; }
    float dDriverLat() const { return m_lat; }
    float dDriverLon() const { return m_lon; }
    QString dDriverBh() const { return m_bh; }

private:
    QImage m_pic;
    QString m_name;
    QString m_status;
    float m_level = 0.0f;
    QString m_experience;
    qint64 m_count = 0;
    QString m_distance;
    QString m_tel;
    float m_lat = 0.0f;
    float m_lon = 0.0f;
    QString m_bh;
};
