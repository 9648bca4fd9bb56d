#include "platform/map/UserLocationView.h"

#include <QPainter>

UserLocationView::UserLocationView(MapAnnotation *annotation, const QString &reuseIdentifier)
    : AnnotationView(annotation, reuseIdentifier)
{
    setFrame(QRectF(0, 0, 34, 34));
}

void UserLocationView::drawRect(QPainter &p, const QRectF &)
{
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = bounds().center();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 122, 255, 50));
    p.drawEllipse(c, 16.5, 16.5);
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawEllipse(c + QPointF(0, 0.8), 8.5, 8.5);
    p.setBrush(Qt::white);
    p.drawEllipse(c, 8, 8);
    p.setBrush(QColor(0, 122, 255));
    p.drawEllipse(c, 5.5, 5.5);
}
