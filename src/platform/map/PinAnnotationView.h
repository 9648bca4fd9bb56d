// The kit's own pin: a red drop with a white dot whose tip marks the point, and the
// annotation's title in a callout while selected.
#pragma once

#include "platform/map/AnnotationView.h"

#include <QColor>

class PinAnnotationView : public AnnotationView
{
    Q_OBJECT
public:
    PinAnnotationView(MapAnnotation *annotation, const QString &reuseIdentifier);

    QColor pinColor() const { return m_color; }
    void setPinColor(const QColor &c);
    QPointF calloutAnchor() const override;
    void drawOnMap(QPainter &p) override;

protected:
    void drawRect(QPainter &p, const QRectF &rect) override;

private:
    QColor m_color;
};
