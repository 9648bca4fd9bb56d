/*
 * Holds a fixed list of Hangzhou roads and places and answers position and text queries from it.
 * nearest() scans every entry by great-circle distance and underlies formattedAddress() and
 * reverse(); search() matches text against names, roads and districts and pages the hits. Both
 * search and reverse shape an entry through placeOf(), whose place_id comes from the entry's
 * index, so one entry always gets one id.
 */
#include "Gazetteer.h"

#include <QtMath>

namespace {

// Places other than roads also carry their own name as the amenity; roads have only the road
// field.
QJsonObject addressOf(const GazetteerEntry &e)
{
    QJsonObject a;
    a.insert(QStringLiteral("road"), e.road);
    if (e.kind != QLatin1String("road"))
        a.insert(QStringLiteral("amenity"), e.name);
    a.insert(QStringLiteral("suburb"), e.district);
    a.insert(QStringLiteral("city"), Gazetteer::cityName());
    a.insert(QStringLiteral("state"), QStringLiteral("浙江省"));
    a.insert(QStringLiteral("country"), QStringLiteral("中国"));
    a.insert(QStringLiteral("country_code"), QStringLiteral("cn"));
    return a;
}

QString displayName(const GazetteerEntry &e)
{
    QStringList parts{e.name};
    // For a road the name and the road are the same text, so it appears once rather than twice.
    if (e.road != e.name)
        parts << e.road;
    parts << e.district << Gazetteer::cityName() << QStringLiteral("浙江省") << QStringLiteral("中国");
    return parts.join(QStringLiteral(", "));
}

QJsonObject placeOf(const GazetteerEntry &e, int index)
{
    QJsonObject o;
    // The entry's index gives a stable id: the entry at index 2 is always 880002.
    o.insert(QStringLiteral("place_id"), 880000 + index);
    o.insert(QStringLiteral("osm_type"),
             e.kind == QLatin1String("road") ? QStringLiteral("way") : QStringLiteral("node"));
    o.insert(QStringLiteral("lat"), QString::number(e.lat, 'f', 7));
    o.insert(QStringLiteral("lon"), QString::number(e.lon, 'f', 7));
    o.insert(QStringLiteral("name"), e.name);
    o.insert(QStringLiteral("display_name"), displayName(e));
    o.insert(QStringLiteral("class"),
             e.kind == QLatin1String("road") ? QStringLiteral("highway") : QStringLiteral("amenity"));
    o.insert(QStringLiteral("type"), e.kind);
    o.insert(QStringLiteral("address"), addressOf(e));
    return o;
}

} // namespace

const QList<GazetteerEntry> &Gazetteer::entries()
{
    // Built once on first use; ids and nearest() results both depend on this list's order and
    // contents, and entries are handed out by pointer.
    static const QList<GazetteerEntry> all = {
        {"文三路", "road", "西湖区", "文三路", 30.2783, 120.1405},
        {"文二路", "road", "西湖区", "文二路", 30.2822, 120.1395},
        {"天目山路", "road", "西湖区", "天目山路", 30.2735, 120.1300},
        {"学院路", "road", "西湖区", "学院路", 30.2810, 120.1330},
        {"教工路", "road", "西湖区", "教工路", 30.2805, 120.1385},
        {"古墩路", "road", "西湖区", "古墩路", 30.2905, 120.1050},
        {"曙光路", "road", "西湖区", "曙光路", 30.2690, 120.1445},
        {"北山街", "road", "西湖区", "北山街", 30.2600, 120.1470},
        {"南山路", "road", "上城区", "南山路", 30.2440, 120.1610},
        {"延安路", "road", "上城区", "延安路", 30.2620, 120.1655},
        {"庆春路", "road", "上城区", "庆春路", 30.2605, 120.1760},
        {"解放路", "road", "上城区", "解放路", 30.2555, 120.1740},
        {"中河路", "road", "上城区", "中河路", 30.2520, 120.1725},
        {"凤起路", "road", "拱墅区", "凤起路", 30.2665, 120.1660},
        {"体育场路", "road", "拱墅区", "体育场路", 30.2725, 120.1620},
        {"环城北路", "road", "拱墅区", "环城北路", 30.2770, 120.1705},
        {"莫干山路", "road", "拱墅区", "莫干山路", 30.2900, 120.1530},
        {"湖墅南路", "road", "拱墅区", "湖墅南路", 30.2830, 120.1600},
        {"钱江路", "road", "上城区", "钱江路", 30.2480, 120.2080},
        {"新业路", "road", "上城区", "新业路", 30.2440, 120.2140},
        {"武林广场", "square", "拱墅区", "体育场路", 30.2745, 120.1640},
        {"西湖文化广场", "square", "拱墅区", "中山北路", 30.2790, 120.1660},
        {"黄龙体育中心", "stadium", "西湖区", "黄龙路", 30.2685, 120.1385},
        {"浙江大学玉泉校区", "university", "西湖区", "浙大路", 30.2660, 120.1245},
        {"断桥残雪", "attraction", "西湖区", "北山街", 30.2595, 120.1525},
        {"湖滨银泰", "mall", "上城区", "延安路", 30.2575, 120.1645},
        {"河坊街", "attraction", "上城区", "河坊街", 30.2430, 120.1700},
        {"杭州站", "station", "上城区", "环城东路", 30.2435, 120.1825},
        {"杭州东站", "station", "上城区", "天城路", 30.2905, 120.2125},
        {"灵隐寺", "attraction", "西湖区", "灵隐路", 30.2410, 120.1010},
        {"西溪湿地", "park", "西湖区", "天目山路", 30.2705, 120.0700},
        {"钱江新城市民中心", "townhall", "上城区", "解放东路", 30.2455, 120.2105},
        {"杭州图书馆", "library", "上城区", "解放东路", 30.2480, 120.2060},
        {"文三数码城", "mall", "西湖区", "文三路", 30.2785, 120.1370},
        {"杭州大厦", "mall", "拱墅区", "武林广场", 30.2760, 120.1650},
        {"浙江省人民医院", "hospital", "拱墅区", "上塘路", 30.2880, 120.1635},
    };
    return all;
}

double Gazetteer::distanceMetres(double lat1, double lon1, double lat2, double lon2)
{
    // Haversine formula on a sphere of radius 6371 km; one degree of latitude comes to about 111
    // km.
    const double r = 6371000.0;
    const double p1 = qDegreesToRadians(lat1), p2 = qDegreesToRadians(lat2);
    const double dp = p2 - p1, dl = qDegreesToRadians(lon2 - lon1);
    const double a =
        std::sin(dp / 2) * std::sin(dp / 2) + std::cos(p1) * std::cos(p2) * std::sin(dl / 2) * std::sin(dl / 2);
    return 2 * r * std::atan2(std::sqrt(a), std::sqrt(1 - a));
}

const GazetteerEntry *Gazetteer::nearest(double lat, double lon)
{
    if (!std::isfinite(lat) || !std::isfinite(lon))
        return nullptr;
    const GazetteerEntry *best = nullptr;
    double bestDistance = 0;
    for (const GazetteerEntry &e : entries()) {
        const double d = distanceMetres(lat, lon, e.lat, e.lon);
        // The first entry seeds the best; a later one replaces it only when strictly closer, so on
        // a tie the earlier entry wins.
        if (!best || d < bestDistance) {
            best = &e;
            bestDistance = d;
        }
    }
    // More than 100 km from the closest entry, the position counts as outside the city.
    return bestDistance <= 100000 ? best : nullptr;
}

QString Gazetteer::formattedAddress(double lat, double lon)
{
    const GazetteerEntry *e = nearest(lat, lon);
    if (!e)
        return QString();
    // A house number that stays put for a position and moves along with it.
    const int number = 1 + int(std::fmod(std::abs(lat * 20000.0) + std::abs(lon * 30000.0), 299.0));
    // The three-string arg() fills %1 to %3 and the second arg() fills %4, so the number comes
    // last. It runs from 1 to 299: at 30.25, 120.25 the sum is 605000 + 3607500 = 4212500, which
    // leaves 188 modulo 299, giving house number 189.
    return QStringLiteral("浙江省%1%2%3%4号").arg(cityName(), e->district, e->road).arg(number);
}

QJsonArray Gazetteer::search(const QString &q, const QString &city, int page, int limit)
{
    QJsonArray out;
    const QString query = q.trimmed();
    const QString c = city.trimmed();
    // Empty, anything containing 杭州, or "Hangzhou" in any letter case; any other city yields an
    // empty array without searching.
    const bool cityFits = c.isEmpty() || c.contains(QStringLiteral("杭州"))
                          || c.compare(QStringLiteral("Hangzhou"), Qt::CaseInsensitive) == 0;
    if (query.isEmpty() || !cityFits || limit <= 0)
        return out;
    QList<int> hits;
    for (int i = 0; i < entries().size(); ++i) {
        const GazetteerEntry &e = entries().at(i);
        // Besides substring matches in name, road or district, a query holding a place's whole
        // name also matches, so "杭州站附近" still finds 杭州站.
        if (e.name.contains(query) || e.road.contains(query) || e.district.contains(query) || query.contains(e.name))
            hits.append(i);
    }
    // Pages are 1-based and zero or negative pages read as the first: page 2 with limit 5 returns
    // hits 5 to 9.
    const int first = (qMax(page, 1) - 1) * limit;
    for (int i = first; i < hits.size() && i < first + limit; ++i)
        out.append(placeOf(entries().at(hits.at(i)), hits.at(i)));
    return out;
}

QJsonObject Gazetteer::reverse(double lat, double lon)
{
    const GazetteerEntry *e = nearest(lat, lon);
    if (!e)
        return QJsonObject{{QStringLiteral("error"), QStringLiteral("Unable to geocode")}};
    // The pointer difference is the entry's index, so the place_id equals the one search() gives;
    // lat and lon are then replaced by the asked position.
    QJsonObject o = placeOf(*e, int(e - entries().constData()));
    o.insert(QStringLiteral("lat"), QString::number(lat, 'f', 7));
    o.insert(QStringLiteral("lon"), QString::number(lon, 'f', 7));
    return o;
}
