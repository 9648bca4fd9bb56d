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
#include <vector>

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

// The pixels of an area that views drawn later hide for sure, a bit each, a row of the
// area a run of 64-bit words.
class Coverage
{
public:
    explicit Coverage(const QRect &area)
        : m_area(area),
          m_words((std::max(1, area.width()) + 63) / 64),
          m_bits(size_t(std::max(1, area.height())) * size_t(m_words), 0)
    {
    }

    // Whether every pixel of `r` within the area is hidden.
    bool covers(const QRect &r) const
    {
        const QRect in = r & m_area;
        if (in.isEmpty())
            return true;
        const Span span = spanOf(in);
        for (int y = in.top(); y <= in.bottom(); ++y) {
            const quint64 *row = rowAt(y);
            if ((row[span.w0] & span.first) != span.first || (row[span.w1] & span.last) != span.last)
                return false;
            for (int w = span.w0 + 1; w < span.w1; ++w)
                if (~row[w])
                    return false;
        }
        return true;
    }

    void add(const QRect &r)
    {
        const QRect in = r & m_area;
        if (in.isEmpty())
            return;
        const Span span = spanOf(in);
        for (int y = in.top(); y <= in.bottom(); ++y) {
            quint64 *row = rowAt(y);
            row[span.w0] |= span.first;
            row[span.w1] |= span.last;
            for (int w = span.w0 + 1; w < span.w1; ++w)
                row[w] = ~quint64(0);
        }
    }

private:
    // The words a run of pixels spans, and the bits it takes of the first and the last.
    struct Span
    {
        int w0, w1;
        quint64 first, last;
    };

    Span spanOf(const QRect &in) const
    {
        const int x0 = in.left() - m_area.left(), x1 = in.right() - m_area.left();
        Span span{x0 / 64, x1 / 64, ~quint64(0) << (x0 % 64), ~quint64(0) >> (63 - x1 % 64)};
        if (span.w0 == span.w1)
            span.first = span.last = span.first & span.last;
        return span;
    }

    quint64 *rowAt(int y) { return &m_bits[size_t(y - m_area.top()) * size_t(m_words)]; }
    const quint64 *rowAt(int y) const { return &m_bits[size_t(y - m_area.top()) * size_t(m_words)]; }

    QRect m_area;
    int m_words;
    std::vector<quint64> m_bits;
};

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

std::vector<MapView::Drawn> &MapView::viewsToDraw(double baseOpacity, const QRectF &dirty)
{
    // Each view where Qt would have put its widget (whole pixels), shifted by a running
    // drop, in the order of its place in the stack (the user mark at the bottom).
    m_drawn.clear();
    const QPointF wc = worldCentre();
    for (AnnotationView *view : std::as_const(m_stack)) {
        if (view->isHidden() || view->alpha() < 0.01)
            continue;
        Drawn d{view, drawnTopLeft(view, wc), baseOpacity * view->alpha(), false};
        if (!m_dropping.isEmpty()) {
            if (const auto drop = m_dropping.constFind(view); drop != m_dropping.cend()) {
                d.at += drop->offset;
                d.opacity *= drop->opacity;
            }
        }
        // On whole pixels, where a picture lands anyway, so that what hides what is exact.
        d.at = d.at.toPoint();
        if (QRectF(d.at, view->geometry().size()).intersects(dirty))
            m_drawn.push_back(d);
    }
    leaveOutCovered(m_drawn, dirty);
    return m_drawn;
}

void MapView::leaveOutCovered(std::vector<Drawn> &drawn, const QRectF &dirty)
{
    // From the top down: a view whose part in the dirty area lies under the solid parts
    // of views above it would be drawn over whole (a crowd of pins hides most of its
    // cards), so neither its picture is made nor is it drawn; one whose details lie
    // under them is drawn as the picture it shares with its like.
    Coverage covered(dirty.toAlignedRect());
    for (auto it = drawn.rbegin(); it != drawn.rend(); ++it) {
        AnnotationView *view = it->view;
        const QPoint at = it->at.toPoint();
        if (covered.covers(QRect(at, view->geometry().size()))) {
            it->view = nullptr;
            continue;
        }
        it->backdrop = covered.covers(view->detailRect().translated(at)) && !view->backdropPicture().isNull();
        if (it->opacity >= 1)
            covered.add(view->opaqueRect().translated(at));
    }
    drawn.erase(std::remove_if(drawn.begin(), drawn.end(), [](const Drawn &d) { return !d.view; }), drawn.end());
}

void MapView::drawAnnotationViews(QPainter &p, const QRectF &dirty)
{
    // No save and restore per view: with the map's clip in the state they cost more
    // than a card's picture.
    const QTransform base = p.transform();
    const double baseOpacity = p.opacity();
    // As every view's own drawing leaves them.
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    bool turned = false;
    for (const Drawn &d : viewsToDraw(baseOpacity, dirty)) {
        if (d.opacity != p.opacity())
            p.setOpacity(d.opacity);
        if (const QPixmap picture = d.backdrop ? d.view->backdropPicture() : d.view->mapPicture(); !picture.isNull()) {
            if (std::exchange(turned, false))
                p.setTransform(base);
            p.drawPixmap(d.at, picture);
            continue;
        }
        turned = true;
        p.setTransform(QTransform::fromTranslate(d.at.x(), d.at.y()) * base);
        d.view->drawOnMap(p);
    }
    p.setTransform(base);
    p.setOpacity(baseOpacity);
}
