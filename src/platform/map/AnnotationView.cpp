#include "platform/map/AnnotationView.h"

#include <QGraphicsEffect>
#include <QPainter>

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
