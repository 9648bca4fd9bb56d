// The view a map shows for one annotation: centred on the annotation's coordinate
// (no centre offset), moved by the map as it pans and zooms. Owned and drawn by the
// map: its widget is never shown, so a change to how it looks must ask the map to
// draw again (redrawOnMap).
#pragma once

#include "platform/ui/core/View.h"

#include <QPixmap>

class MapAnnotation;
class MapView;

class AnnotationView : public View
{
    Q_OBJECT
public:
    AnnotationView(MapAnnotation *annotation, const QString &reuseIdentifier);
    explicit AnnotationView(const QRectF &frame);
    ~AnnotationView() override;

    MapAnnotation *annotation() const { return m_annotation; }
    void setAnnotation(MapAnnotation *a) { m_annotation = a; }
    QString reuseIdentifier() const { return m_reuseIdentifier; }

    bool canShowCallout() const { return m_canShowCallout; }
    void setCanShowCallout(bool on) { m_canShowCallout = on; }
    bool isSelected() const { return m_selected; }
    // Selection is the map's business (MapView::selectAnnotation); this only draws it.
    virtual void setSelected(bool selected);

    // Where the callout's tail points, in the view's own coordinates (the top centre).
    virtual QPointF calloutAnchor() const;

    // Draws the view as its widget would look, the painter at the widget's top-left
    // corner. The default renders the widget with its children; views that draw
    // themselves alone do it straight (and far cheaper).
    virtual void drawOnMap(QPainter &p);
    // A view that is no more than one picture at its top-left corner hands it over, and
    // the map draws it without turning its painter for each view; null for the rest.
    virtual QPixmap mapPicture() { return QPixmap(); }
    // For maps crowded with views. A rectangle of the view, in its own coordinates, that
    // hides whatever lies under it when the view is drawn at full opacity (empty: none);
    // the map draws no view that such rectangles above it hide whole.
    virtual QRect opaqueRect() const { return QRect(); }
    // A picture that many views share and that looks like this one everywhere outside
    // detailRect(): where views above hide the details, the map draws the shared picture
    // and this view's own is never made. Null: the view has none.
    virtual QPixmap backdropPicture() { return QPixmap(); }
    virtual QRect detailRect() const { return QRect(QPoint(), frame().size().toSize()); }
    // The largest solid rectangle through the middle of a picture drawn at `drawnSize`
    // points (for views whose look is one picture under opaque parts).
    static QRect opaqueCoreOf(const QImage &picture, const QSizeF &drawnSize);

protected:
    // The map that holds the view draws again.
    void redrawOnMap();
    // drawRect as the widget's paint calls it, for views with no background, border or
    // children.
    void drawOwnContent(QPainter &p);

private:
    MapAnnotation *m_annotation = nullptr;
    QString m_reuseIdentifier;
    bool m_canShowCallout = false;
    bool m_selected = false;
};
