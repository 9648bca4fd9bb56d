// A small built-in gazetteer of Hangzhou's streets and places, for the reverse
// geocoder, the place search and the city lookup.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

struct GazetteerEntry
{
    QString name;
    QString kind;     // "road" or a place kind ("station", "park", ...)
    QString district; // "西湖区"
    QString road;     // the road a place is on; the name itself for a road
    double lat;
    double lon;
};

class Gazetteer
{
public:
    static const QList<GazetteerEntry> &entries();
    static QString cityName() { return QStringLiteral("杭州市"); }

    // Nearest entry, or nullptr when the position is more than 100 km from the city.
    static const GazetteerEntry *nearest(double lat, double lon);
    // "浙江省杭州市西湖区文三路118号"; a null QString far from the city.
    static QString formattedAddress(double lat, double lon);

    // Nominatim-style answers.
    static QJsonArray search(const QString &q, const QString &city, int page, int limit);
    static QJsonObject reverse(double lat, double lon);

    static double distanceMetres(double lat1, double lon1, double lat2, double lon2);
};
