#include "platform/map/AnnotationView.h"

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
    setNeedsDisplay();
}

QPointF AnnotationView::calloutAnchor() const
{
    return QPointF(bounds().width() / 2, 0);
}
