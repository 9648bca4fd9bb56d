/*
 * Builds the request addresses of the place-search protocol and turns its JSON replies into
 * PoiInfo lists and Placemark values. The helpers read a coordinate given as a number or as text,
 * pick the first non-empty field among several keys, and join the address parts into one line.
 * places drops every entry that lacks a position or an address. placemark refuses a reply object
 * that carries an "error" key.
 */
#include "platform/map/PlaceProtocol.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace {
// The protocol writes coordinates as texts; numbers are taken too.
std::optional<double> degrees(const QJsonValue &v, double limit)
{
    // Only a JSON number starts out valid; a string replaces both the value and the flag, and any
    // other type (null, bool, object) leaves ok false. So "120.5" with limit 180 gives 120.5,
    // while "200" gives nullopt.
    bool ok = v.isDouble();
    double d = v.toDouble();
    if (v.isString())
        d = v.toString().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(d) || std::abs(d) > limit)
        return std::nullopt;
    return d;
}

QString text(const QJsonObject &o, std::initializer_list<const char *> keys)
{
    // Keys are tried in the order given. A missing or non-string value reads as empty, so it
    // passes on to the next key.
    for (const char *k : keys) {
        const QString s = o.value(QLatin1String(k)).toString().trimmed();
        if (!s.isEmpty())
            return s;
    }
    return QString();
}

QString cityOf(const QJsonObject &address)
{
    return text(address, {"city", "town", "village", "municipality", "county"});
}

// "杭州市西湖区文三路文三数码城": from the large to the small, as addresses are written
// here; the display name when the reply has no parts.
QString addressText(const QJsonObject &place)
{
    const QJsonObject a = place.value(QStringLiteral("address")).toObject();
    const QString name = text(place, {"name"});
    // The parts are joined with no separator between them, each part being the first filled key of
    // its group.
    QString out = cityOf(a) + text(a, {"suburb", "city_district", "district"}) + text(a, {"road", "pedestrian"});
    // The name is appended only when it is not already the tail, so a road "Main St" whose name is
    // also "Main St" appears once.
    if (!out.isEmpty() && !name.isEmpty() && !out.endsWith(name))
        out += name;
    if (out.isEmpty())
        out = text(place, {"display_name"});
    // When display_name is empty too, the bare name is the answer, and it may itself be empty.
    return out.isEmpty() ? name : out;
}
} // namespace

namespace PlaceProtocol {

QUrl url(const QString &path, const QList<std::pair<QString, QString>> &query)
{
    QByteArray q;
    for (const auto &[key, value] : query) {
        if (!q.isEmpty())
            q += '&';
        // Keys and values are encoded separately and joined with "=" and "&", so a value holding
        // "&" or "=" cannot split a pair.
        q += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    }
    // Under strict parsing a malformed base yields an invalid QUrl, which callers check before
    // sending.
    return QUrl::fromEncoded(PoiSearch::baseUrl().toUtf8() + path.toUtf8() + '?' + q, QUrl::StrictMode);
}

std::optional<QList<PoiInfo>> places(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    QList<PoiInfo> out;
    for (const QJsonValue &v : doc.array()) {
        const QJsonObject o = v.toObject();
        const auto lat = degrees(o.value(QStringLiteral("lat")), 90);
        const auto lon = degrees(o.value(QStringLiteral("lon")), 180);
        const QString address = addressText(o);
        // An element that is not an object reads as an empty object, lacks lat, and is skipped
        // like any entry without position or address.
        if (!lat || !lon || address.isEmpty())
            continue;
        PoiInfo p;
        p.address = address;
        p.name = text(o, {"name"});
        p.pt = {*lat, *lon};
        out.append(p);
    }
    return out;
}

std::optional<Placemark> placemark(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject() || doc.object().contains(QStringLiteral("error")))
        return std::nullopt;
    const QJsonObject o = doc.object();
    const QJsonObject a = o.value(QStringLiteral("address")).toObject();
    Placemark p;
    p.locality = cityOf(a);
    p.thoroughfare = text(a, {"road", "pedestrian"});
    p.name = text(o, {"name", "display_name"});
    return p;
}

} // namespace PlaceProtocol
