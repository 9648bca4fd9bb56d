#include "platform/map/AnnotationView.h"

#include <QGraphicsEffect>
#include <QPainter>
#include <cmath>

AnnotationView::AnnotationView(MapAnnotation *annotation, const QString &reuseIdentifier)
    : View(QRectF()), m_annotation(annotation), m_reuseIdentifier(reuseIdentifier)
{
}

AnnotationView::AnnotationView(const QRectF &frame) : View(frame) {}

AnnotationView::~AnnotationView() = default;

void AnnotationView::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    redrawOnMap();
}

void AnnotationView::redrawOnMap()
{
    if (QWidget *map = parentWidget())
        map->update();
}

void AnnotationView::drawOwnContent(QPainter &p)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    drawRect(p, bounds());
}

void AnnotationView::drawOnMap(QPainter &p)
{
    // A running drop would move the picture a second time through the widget's effect:
    // the map has already placed it.
    QGraphicsEffect *effect = graphicsEffect();
    if (effect)
        effect->setEnabled(false);
    // Straight onto the map, so that soft edges blend with it as the widget's would.
    render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
    if (effect)
        effect->setEnabled(true);
}

QPointF AnnotationView::calloutAnchor() const
{
    return QPointF(bounds().width() / 2, 0);
}

namespace {

// The widest solid run through the middle along one axis, then as far along the other
// as the whole run stays solid; in pixels. `solid(a, b)` reads the pixel at a along the
// first axis and b along the second.
template <typename Solid>
QRect solidCross(int alongA, int alongB, Solid solid)
{
    const int cb = alongB / 2;
    int a0 = alongA / 2, a1 = a0;
    if (!solid(a0, cb))
        return QRect();
    while (a0 > 0 && solid(a0 - 1, cb))
        --a0;
    while (a1 + 1 < alongA && solid(a1 + 1, cb))
        ++a1;
    const auto solidRun = [&](int b) {
        for (int a = a0; a <= a1; ++a)
            if (!solid(a, b))
                return false;
        return true;
    };
    int b0 = cb, b1 = cb;
    while (b0 > 0 && solidRun(b0 - 1))
        --b0;
    while (b1 + 1 < alongB && solidRun(b1 + 1))
        ++b1;
    return QRect(QPoint(a0, b0), QPoint(a1, b1));
}

} // namespace

QRect AnnotationView::opaqueCoreOf(const QImage &picture, const QSizeF &drawnSize)
{
    if (picture.isNull() || drawnSize.isEmpty())
        return QRect();
    if (!picture.hasAlphaChannel())
        return QRect(QPoint(), drawnSize.toSize());
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    const int w = image.width(), h = image.height();
    // Across the middle row and down the middle column; the larger wins.
    const QRect across = solidCross(w, h, [&image](int x, int y) { return qAlpha(image.pixel(x, y)) == 255; });
    const QRect turned = solidCross(h, w, [&image](int y, int x) { return qAlpha(image.pixel(x, y)) == 255; });
    const QRect down(turned.top(), turned.left(), turned.height(), turned.width());
    const QRect px = across.width() * across.height() >= down.width() * down.height() ? across : down;
    if (px.isEmpty())
        return QRect();
    // In points, shrunk to whole points inside the solid pixels.
    const double sx = drawnSize.width() / w, sy = drawnSize.height() / h;
    const QPoint topLeft(int(std::ceil(px.left() * sx)), int(std::ceil(px.top() * sy)));
    const QPoint end(int(std::floor((px.right() + 1) * sx)), int(std::floor((px.bottom() + 1) * sy)));
    return QRect(topLeft, QSize(end.x() - topLeft.x(), end.y() - topLeft.y()));
}
