// The kit's mark for the customer's own position: a blue dot in a white ring on a
// pale halo.
#pragma once

#include "platform/map/AnnotationView.h"

class UserLocationView : public AnnotationView
{
    Q_OBJECT
public:
    UserLocationView(MapAnnotation *annotation, const QString &reuseIdentifier);

    void drawOnMap(QPainter &p) override;

protected:
    void drawRect(QPainter &p, const QRectF &rect) override;
};
