/*
 * Draws and caches PNG map tiles of a fixed Hangzhou scene. `png` checks that the tile exists and
 * looks it up in a process-wide cache; on a miss, `render` paints a 256-pixel image in world pixel
 * coordinates and encodes it. `render` draws land, then parks, then West Lake as a polygon and the
 * Qiantang as a wide stroked path. From zoom 11 it adds streets built from gazetteer points and
 * the `kRoads` headings, and from zoom 15 their names. Every tile is placed by translating the
 * painter to its own corner, so all tiles share one drawing of the world.
 */
#include "TileRenderer.h"

#include "Gazetteer.h"

#include <QBuffer>
#include <QColor>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QtMath>
#include <cmath>

namespace {

const QColor kLand(242, 239, 233);
const QColor kWater(170, 211, 223);
const QColor kPark(205, 235, 190);
const QColor kRoad(255, 255, 255);
const QColor kRoadCasing(208, 200, 190);
const QColor kLabel(70, 70, 70);

struct LatLon
{
    double lat, lon;
};

// Projects a coordinate to web-mercator world pixels at zoom z, where the world is 256·2^z pixels
// wide. Latitude is clamped to the mercator limit so tan stays finite. For example, longitude
// 120.15 at z=0 gives x = 300.15/360·256 ≈ 213.4.
QPointF world(LatLon c, int z)
{
    const double size = TileRenderer::Size * std::exp2(z);
    const double lat = qDegreesToRadians(qBound(-85.0511287798066, c.lat, 85.0511287798066));
    return QPointF((c.lon + 180.0) / 360.0 * size, (1.0 - std::asinh(std::tan(lat)) / M_PI) / 2.0 * size);
}

// West Lake's shore, clockwise from the north-west (the Su causeway is left out).
const QList<LatLon> &westLake()
{
    static const QList<LatLon> shore = {
        {30.2600, 120.1380}, {30.2612, 120.1440}, {30.2598, 120.1500}, {30.2590, 120.1550},
        {30.2560, 120.1585}, {30.2520, 120.1600}, {30.2470, 120.1605}, {30.2420, 120.1590},
        {30.2370, 120.1555}, {30.2320, 120.1510}, {30.2300, 120.1450}, {30.2320, 120.1390},
        {30.2380, 120.1350}, {30.2450, 120.1335}, {30.2520, 120.1340}, {30.2570, 120.1355}};
    return shore;
}

// The Qiantang's middle line from upstream (south-west) to the bay, and its width.
const QList<LatLon> &qiantang()
{
    static const QList<LatLon> line = {
        {30.1200, 120.0200}, {30.1600, 120.0800}, {30.1850, 120.1200}, {30.2000, 120.1500}, {30.2120, 120.1800},
        {30.2250, 120.2050}, {30.2400, 120.2300}, {30.2600, 120.2600}, {30.2850, 120.3000}, {30.3100, 120.3500}};
    return line;
}
constexpr double kRiverWidthMetres = 1100;

// Each gazetteer road runs through its point at a heading (degrees from north) for a length.
struct RoadShape
{
    const char *name;
    double heading;
    double lengthMetres;
};
const RoadShape kRoads[] = {
    {"文三路", 90, 3200},   {"文二路", 90, 3000},   {"天目山路", 80, 5000}, {"学院路", 0, 2400},
    {"教工路", 0, 2600},    {"古墩路", 5, 4000},    {"曙光路", 60, 1800},   {"北山街", 100, 2000},
    {"南山路", 160, 2600},  {"延安路", 0, 3200},    {"庆春路", 90, 2800},   {"解放路", 90, 2600},
    {"中河路", 0, 3400},    {"凤起路", 90, 2600},   {"体育场路", 90, 2400}, {"环城北路", 90, 2600},
    {"莫干山路", 10, 3400}, {"湖墅南路", 15, 2600}, {"钱江路", 20, 3000},   {"新业路", 110, 2200},
};

// Moves a point a distance along a compass heading on a flat-earth approximation, using about
// 111195 m per degree. The longitude step is widened by 1/cos(lat), because meridians converge.
LatLon offset(LatLon from, double headingDeg, double metres)
{
    const double h = qDegreesToRadians(headingDeg);
    const double dLat = metres * std::cos(h) / 111195.0;
    const double dLon = metres * std::sin(h) / (111195.0 * std::cos(qDegreesToRadians(from.lat)));
    return {from.lat + dLat, from.lon + dLon};
}

// Pixels per metre at latitude lat and zoom z, from the equatorial circumference shrunk by
// cos(lat). At lat 30.25 and z=15 this is about 8388608 / 34.6e6 ≈ 0.242.
double pixelsPerMetre(double lat, int z)
{
    return TileRenderer::Size * std::exp2(z) / (2 * M_PI * 6378137.0 * std::cos(qDegreesToRadians(lat)));
}

bool canDrawText()
{
    // Glyphs need the font database of a GUI application (the in-process stand-in of
    // the tests has one; a program without it draws no names).
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}

QByteArray render(int z, int x, int y)
{
    QImage img(TileRenderer::Size, TileRenderer::Size, QImage::Format_RGB32);
    img.fill(kLand);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // After this shift, world pixel coordinates can be drawn directly, and only the part inside
    // tileRect lands on the image.
    p.translate(-double(x) * TileRenderer::Size, -double(y) * TileRenderer::Size);
    const QRectF tileRect(double(x) * TileRenderer::Size, double(y) * TileRenderer::Size, TileRenderer::Size,
                          TileRenderer::Size);
    // One scale for the whole scene, taken at the city's latitude, keeps park, river and street
    // widths the same on every tile of a zoom.
    const double ppm = pixelsPerMetre(30.25, z);

    // Parks around the lake's west side and the wetland, as soft green.
    p.setPen(Qt::NoPen);
    p.setBrush(kPark);
    for (const auto &[c, r] : {std::pair<LatLon, double>{{30.2450, 120.1290}, 900},
                               {{30.2705, 120.0700}, 1800},
                               {{30.2410, 120.1010}, 700}}) {
        const QPointF w = world(c, z);
        // The vertical radius is 0.8 of the horizontal one, so parks are slightly flattened
        // ellipses.
        p.drawEllipse(w, r * ppm, r * ppm * 0.8);
    }

    // Water.
    QPolygonF lake;
    for (const LatLon &c : westLake())
        lake << world(c, z);
    p.setBrush(kWater);
    p.drawPolygon(lake);
    QPainterPath river;
    for (int i = 0; i < qiantang().size(); ++i) {
        const QPointF w = world(qiantang()[i], z);
        // The first point starts the path; each later one extends it.
        i ? river.lineTo(w) : river.moveTo(w);
    }
    p.setBrush(Qt::NoBrush);
    // The river is a stroke, not an area, so its pen width is the river width in pixels, never
    // thinner than 2.
    p.setPen(QPen(kWater, std::max(2.0, kRiverWidthMetres * ppm), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(river);

    // Below zoom 11 only parks and water are drawn; streets would be under about a pixel wide
    // there.
    if (z < 11) {
        p.end();
    } else {
        // Streets: a casing under a white line, wider as the map comes closer.
        const double width = qBound(1.0, 12.0 * ppm * 1.2, 14.0) + (z >= 15 ? 2 : 0);
        QList<QLineF> lines;
        QStringList names;
        for (const RoadShape &r : kRoads) {
            const QString name = QString::fromUtf8(r.name);
            // Each gazetteer entry whose name matches yields its own line, so a repeated name
            // gives several streets and an absent one gives none. `names` stays index-aligned with
            // `lines`.
            for (const GazetteerEntry &e : Gazetteer::entries()) {
                if (e.name != name)
                    continue;
                const LatLon mid{e.lat, e.lon};
                lines << QLineF(world(offset(mid, r.heading + 180, r.lengthMetres / 2), z),
                                world(offset(mid, r.heading, r.lengthMetres / 2), z));
                names << name;
            }
        }
        // Streets stop at the lake's shore.
        QPainterPath land;
        // The clip area is the tile grown by a pixel minus the lake. The river stroke was drawn
        // before the clip and is not affected.
        land.addRect(tileRect.adjusted(-1, -1, 1, 1));
        QPainterPath water;
        water.addPolygon(lake);
        p.setClipPath(land.subtracted(water));
        // All casings go down before any white line, so where streets cross, the white lines join
        // instead of one casing cutting through another street.
        p.setPen(QPen(kRoadCasing, width + 2, Qt::SolidLine, Qt::RoundCap));
        for (const QLineF &l : lines)
            p.drawLine(l);
        p.setPen(QPen(kRoad, width, Qt::SolidLine, Qt::RoundCap));
        for (const QLineF &l : lines)
            p.drawLine(l);

        if (z >= 15 && canDrawText()) {
            QFont font;
            font.setPixelSize(12);
            p.setFont(font);
            const QFontMetricsF fm(font);
            for (int i = 0; i < lines.size(); ++i) {
                // Along the street at a few places, upright, so that every tile draws the
                // same label at the same spot and neighbours join up.
                const QLineF &l = lines[i];
                double angle = -l.angle();
                if (angle < -90)
                    angle += 180;
                if (angle > 90)
                    angle -= 180;
                const double step = 280.0; // pixels between two labels of one street
                // The number of labels depends only on the line's length. A 1000-pixel street gets
                // int(1000/280) = 3 labels, at 1/6, 3/6 and 5/6 of its length.
                const int count = std::max(1, int(l.length() / step));
                for (int k = 0; k < count; ++k) {
                    const QPointF at = l.pointAt((k + 0.5) / count);
                    const double w = fm.horizontalAdvance(names[i]);
                    // A label whose centre lies within one label width outside the tile is still
                    // drawn, so a name straddling a tile edge appears on both tiles.
                    if (!tileRect.adjusted(-w, -w, w, w).contains(at))
                        continue;
                    p.save();
                    p.translate(at);
                    p.rotate(angle);
                    QPainterPath text;
                    text.addText(QPointF(-w / 2, (fm.ascent() - fm.descent()) / 2), font, names[i]);
                    // A translucent white outline is drawn first, then the grey fill, which keeps
                    // the text readable over roads and water.
                    p.setPen(QPen(QColor(255, 255, 255, 220), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                    p.setBrush(Qt::NoBrush);
                    p.drawPath(text);
                    p.setPen(Qt::NoPen);
                    p.setBrush(kLabel);
                    p.drawPath(text);
                    p.restore();
                }
            }
        }
        p.end();
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return png;
}

} // namespace

bool TileRenderer::parsePath(const QString &path, int *z, int *x, int *y)
{
    static const QRegularExpression re(QStringLiteral("^/tiles/(\\d{1,2})/(\\d{1,7})/(\\d{1,7})\\.png$"));
    const auto m = re.match(path);
    if (!m.hasMatch())
        return false;
    *z = m.captured(1).toInt();
    *x = m.captured(2).toInt();
    *y = m.captured(3).toInt();
    return true;
}

std::optional<QByteArray> TileRenderer::png(int z, int x, int y)
{
    // Rejects zooms outside 0..MaxZoom and x or y outside 0..2^z−1. For example, at z=2 only 0..3
    // exist.
    if (z < 0 || z > MaxZoom || x < 0 || y < 0 || x >= (1 << z) || y >= (1 << z))
        return std::nullopt;
    // Drawing a tile takes a few milliseconds; a map asks for the same ones again and again.
    static QMutex mutex;
    static QHash<quint64, QByteArray> cache;
    // z takes the top 6 bits, and x and y take 29 bits each. Since x and y stay below 2^19, no two
    // tiles share a key.
    const quint64 key = (quint64(z) << 58) | (quint64(x) << 29) | quint64(y);
    {
        QMutexLocker lock(&mutex);
        if (const auto it = cache.constFind(key); it != cache.cend())
            return it.value();
    }
    // Rendering runs outside the lock, so two threads may draw the same tile at once. Each then
    // inserts the same key.
    const QByteArray bytes = render(z, x, y);
    QMutexLocker lock(&mutex);
    // Once more than 2000 tiles are held, the whole cache is dropped rather than evicting single
    // entries.
    if (cache.size() > 2000)
        cache.clear();
    cache.insert(key, bytes);
    return bytes;
}
