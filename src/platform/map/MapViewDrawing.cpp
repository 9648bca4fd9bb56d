// The map's own paint: the tiles (or what stands in for a missing one), the scale bar
// and the annotation views. The views are not widgets on screen while they rest: the
// map draws each from its own picture, so that hundreds of pins cost one paint.
#include "platform/map/AnnotationView.h"
#include "platform/map/GeoMath.h"
#include "platform/map/MapStyle.h"
#include "platform/map/MapView.h"
#include "platform/map/TileCache.h"
#include "platform/ui/core/Font.h"

#include <QPainter>
#include <QtMath>
#include <algorithm>
#include <cmath>
#include <utility>

namespace {

struct TileGrid
{
    int z = 0, n = 1;
    double tileSize = WebMercator::TileSize;
    int x0 = 0, x1 = -1, y0 = 0, y1 = -1;
};

// The tiles under the (possibly turned) view.
TileGrid gridUnder(const QRectF &b, QPointF worldCentre, double zoom, double radians)
{
    TileGrid g;
    g.z = std::clamp(int(std::floor(zoom + 0.5)), 0, int(MapView::MaxZoom));
    g.tileSize = WebMercator::TileSize * std::exp2(zoom - g.z);
    g.n = 1 << g.z;
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (const QPointF &corner : {b.topLeft(), b.topRight(), b.bottomLeft(), b.bottomRight()}) {
        const QPointF w = worldCentre + WebMercator::rotated(corner - b.center(), radians);
        minX = std::min(minX, w.x()), maxX = std::max(maxX, w.x());
        minY = std::min(minY, w.y()), maxY = std::max(maxY, w.y());
    }
    g.x0 = int(std::floor(minX / g.tileSize)), g.x1 = int(std::floor(maxX / g.tileSize));
    g.y0 = std::max(0, int(std::floor(minY / g.tileSize)));
    g.y1 = std::min(g.n - 1, int(std::floor(maxY / g.tileSize)));
    return g;
}

// A coarser tile already in memory stands in, magnified, until the tile itself comes;
// without one, the light grid.
void drawMissingTile(QPainter &p, TileCache &tiles, const QRectF &target, double tileSize, int z, int x, int y)
{
    for (int up = 1; up <= 4 && z - up >= 0; ++up) {
        const QPixmap parent = tiles.tile(z - up, x >> up, y >> up, false);
        if (parent.isNull())
            continue;
        const int part = 1 << up;
        const double side = double(parent.width()) / part;
        p.drawPixmap(target, parent, QRectF((x % part) * side, (y % part) * side, side, side));
        return;
    }
    const MapGridStyle &style = MapStyle::standard().grid;
    p.fillRect(target, style.land);
    p.setPen(QPen(style.line, 1));
    for (int i = 0; i < style.linesPerTile; ++i) {
        const double o = i * tileSize / style.linesPerTile;
        p.drawLine(QPointF(target.left() + o, target.top()), QPointF(target.left() + o, target.bottom()));
        p.drawLine(QPointF(target.left(), target.top() + o), QPointF(target.right(), target.top() + o));
    }
}

} // namespace

void MapView::drawRect(QPainter &p, const QRectF &rect)
{
    drawTiles(p);
    drawScale(p);
    drawAnnotationViews(p, rect);
}

void MapView::drawTiles(QPainter &p)
{
    const QRectF b = bounds();
    const QPointF wc = worldCentre();
    const TileGrid g = gridUnder(b, wc, m_zoom, qDegreesToRadians(m_rotation));
    p.save();
    p.translate(b.center());
    p.rotate(-m_rotation);
    // Whole tiles drawn at whole-point places do not need smoothing; scaled ones do.
    const bool scaled = std::abs(g.tileSize / WebMercator::TileSize - 1) > 1e-3;
    p.setRenderHint(QPainter::SmoothPixmapTransform, scaled && !m_dragging);
    for (int ty = g.y0; ty <= g.y1; ++ty) {
        for (int tx = g.x0; tx <= g.x1; ++tx) {
            const int wrappedX = ((tx % g.n) + g.n) % g.n;
            QRectF target(tx * g.tileSize - wc.x(), ty * g.tileSize - wc.y(), g.tileSize, g.tileSize);
            if (m_rotation == 0) {
                // Edges on whole pixels, or neighbouring tiles blend into a faint seam.
                const QPointF c = b.center();
                target = QRectF(QPointF(std::round(target.left() + c.x()), std::round(target.top() + c.y())) - c,
                                QPointF(std::round(target.right() + c.x()), std::round(target.bottom() + c.y())) - c);
            }
            const QPixmap pm = m_tiles->tile(g.z, wrappedX, ty);
            if (!pm.isNull())
                p.drawPixmap(target, pm, QRectF(pm.rect()));
            else
                drawMissingTile(p, *m_tiles, target, g.tileSize, g.z, wrappedX, ty);
        }
    }
    p.restore();
}

void MapView::drawScale(QPainter &p)
{
    const MapScaleStyle &style = MapStyle::standard().scale;
    // Metres per point at the centre's latitude, and the longest round length that fits.
    const double metresPerPoint = std::cos(qDegreesToRadians(m_center.latitude)) * 2 * M_PI * 6378137.0
                                  / (WebMercator::TileSize * std::exp2(m_zoom));
    if (!(metresPerPoint > 0))
        return;
    const double maxMetres = style.maxLength * metresPerPoint;
    double step = std::pow(10.0, std::floor(std::log10(maxMetres)));
    for (double f : {5.0, 2.0, 1.0}) {
        if (f * step <= maxMetres) {
            step *= f;
            break;
        }
    }
    const double len = step / metresPerPoint;
    const QString text = step >= 1000 ? QStringLiteral("%1 km").arg(step / 1000) : QStringLiteral("%1 m").arg(step);
    const QPointF origin(10, bounds().height() - 12);
    const QList<QPointF> bar{origin - QPointF(0, 5), origin, origin + QPointF(len, 0), origin + QPointF(len, -5)};
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(style.halo, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawPolyline(bar);
    p.setPen(QPen(style.ink, 1.5, Qt::SolidLine, Qt::RoundCap));
    p.drawPolyline(bar);
    p.setFont(Font::systemFontOfSize(style.fontSize));
    p.drawText(QRectF(origin.x() + 3, origin.y() - 16, 100, 14), Qt::AlignLeft | Qt::AlignVCenter, text);
    p.restore();
}

void MapView::drawAnnotationViews(QPainter &p, const QRectF &dirty)
{
    // Each view where Qt would have put its widget (whole pixels), shifted by a running
    // drop, in the order of its place in the stack (the user mark at the bottom).
    // No save and restore per view: with the map's clip in the state they cost more
    // than a card's picture.
    const QTransform base = p.transform();
    const double baseOpacity = p.opacity();
    const QPointF wc = worldCentre();
    // As every view's own drawing leaves them.
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    bool turned = false;
    for (AnnotationView *view : std::as_const(m_stack)) {
        if (view->isHidden() || view->alpha() < 0.01)
            continue;
        const QRect widget = view->geometry();
        QPointF at = drawnTopLeft(view, wc);
        double opacity = baseOpacity * view->alpha();
        if (!m_dropping.isEmpty()) {
            if (const auto drop = m_dropping.constFind(view); drop != m_dropping.cend()) {
                at += drop->offset;
                opacity *= drop->opacity;
            }
        }
        if (!QRectF(at, widget.size()).intersects(dirty))
            continue;
        if (opacity != p.opacity())
            p.setOpacity(opacity);
        if (const QPixmap picture = view->mapPicture(); !picture.isNull()) {
            if (std::exchange(turned, false))
                p.setTransform(base);
            p.drawPixmap(at, picture);
            continue;
        }
        turned = true;
        p.setTransform(QTransform::fromTranslate(at.x(), at.y()) * base);
        view->drawOnMap(p);
    }
    p.setTransform(base);
    p.setOpacity(baseOpacity);
}
