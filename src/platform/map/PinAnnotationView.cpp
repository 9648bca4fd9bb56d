#include "platform/map/PinAnnotationView.h"

#include "platform/map/MapStyle.h"

#include <QPainter>
#include <QPainterPath>

namespace {
// The pin is drawn in the upper half, so that its tip lies on the view's centre,
// which the map puts on the coordinate.
constexpr double kWidth = 28, kHeight = 72;
} // namespace

PinAnnotationView::PinAnnotationView(MapAnnotation *annotation, const QString &reuseIdentifier)
    : AnnotationView(annotation, reuseIdentifier), m_color(MapStyle::standard().pin.color)
{
    setFrame(QRectF(0, 0, kWidth, kHeight));
}

void PinAnnotationView::setPinColor(const QColor &c)
{
    m_color = c;
    redrawOnMap();
}

void PinAnnotationView::drawOnMap(QPainter &p)
{
    drawOwnContent(p);
}

QPointF PinAnnotationView::calloutAnchor() const
{
    return QPointF(kWidth / 2, 1);
}

void PinAnnotationView::drawRect(QPainter &p, const QRectF &)
{
    p.setRenderHint(QPainter::Antialiasing);
    const double cx = kWidth / 2, tipY = kHeight / 2;
    const double r = 11;
    const QPointF head(cx, r + 1.5);
    // A drop: a circle whose sides run down to the tip.
    QPainterPath drop;
    drop.moveTo(cx, tipY);
    drop.cubicTo(cx - 4, tipY - 8, cx - r, head.y() + 7, cx - r, head.y());
    drop.arcTo(QRectF(head.x() - r, head.y() - r, 2 * r, 2 * r), 180, -180);
    drop.cubicTo(cx + r, head.y() + 7, cx + 4, tipY - 8, cx, tipY);
    drop.closeSubpath();
    // Soft shadow on the ground at the tip.
    p.setPen(Qt::NoPen);
    p.setBrush(MapStyle::standard().pin.shadow);
    p.drawEllipse(QPointF(cx, tipY), 5, 2);
    p.setBrush(isSelected() ? m_color.darker(115) : m_color);
    p.setPen(QPen(m_color.darker(140), 1));
    p.drawPath(drop);
    p.setPen(Qt::NoPen);
    p.setBrush(MapStyle::standard().pin.dot);
    p.drawEllipse(head, 4.5, 4.5);
}
