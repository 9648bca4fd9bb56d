/*
 * Draws the user-location mark as four filled circles stacked from largest to smallest in a
 * 34-point frame. Drawing on the map goes straight to the view's own drawRect.
 */
#include "platform/map/UserLocationView.h"

#include "platform/map/MapStyle.h"

#include <QPainter>

UserLocationView::UserLocationView(MapAnnotation *annotation, const QString &reuseIdentifier)
    : AnnotationView(annotation, reuseIdentifier)
{
    setFrame(QRectF(0, 0, 34, 34));
}

void UserLocationView::drawOnMap(QPainter &p)
{
    drawOwnContent(p);
}

void UserLocationView::drawRect(QPainter &p, const QRectF &)
{
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = bounds().center();
    p.setPen(Qt::NoPen);
    const MapUserMarkStyle &s = MapStyle::standard().userMark;
    // The radii fit the frame: the halo's 33-point diameter leaves half a point on each side, and
    // each later circle (8.5 shadow shifted 0.8 down, 8 ring, 5.5 dot) covers the middle of the
    // one before.
    p.setBrush(s.halo);
    p.drawEllipse(c, 16.5, 16.5);
    p.setBrush(s.shadow);
    p.drawEllipse(c + QPointF(0, 0.8), 8.5, 8.5);
    p.setBrush(s.ring);
    p.drawEllipse(c, 8, 8);
    p.setBrush(s.dot);
    p.drawEllipse(c, 5.5, 5.5);
}
