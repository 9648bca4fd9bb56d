#include "platform/map/AnnotationView.h"

#include <QGraphicsEffect>
#include <QPainter>
#include <QPixmap>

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
    const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    QPixmap picture(size() * dpr);
    picture.setDevicePixelRatio(dpr);
    picture.fill(Qt::transparent);
    render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    if (effect)
        effect->setEnabled(true);
    p.drawPixmap(QPointF(0, 0), picture);
}

QPointF AnnotationView::calloutAnchor() const
{
    return QPointF(bounds().width() / 2, 0);
}
