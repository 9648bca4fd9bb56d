// The map: web-mercator raster tiles (256 px, XYZ numbering) under annotation views,
// with the region as centre and span, a rotation (heading), projection both ways,
// drag to pan, wheel and pinch to zoom, long press, selection with a callout, and
// the customer's mark. Tiles come from the tile cache and never hold up painting: a
// tile not there yet shows a coarser cached tile or a light grid.
//
// Annotations are not owned (the host keeps them and removes them before deleting
// them); their views are owned by the map, which draws them itself: they are its
// children but never shown as widgets, so that hundreds of pins cost one paint and no
// widget each (taps find them with annotationViewAt). The callout is a widget. The user location is not one of
// annotations(); it is shown with setShowsUserLocation and moved with
// updateUserLocation only.
#pragma once

#include "platform/map/GeoTypes.h"
#include "platform/ui/core/Animator.h"
#include "platform/ui/core/View.h"
#include "platform/ui/core/WeakDelegate.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <vector>

class AnnotationView;
class CalloutView;
class Label;
class MapAnnotation;
class MapViewDelegate;
class TileCache;
class Timer;
class UserLocation;

class MapView : public View
{
    Q_OBJECT
public:
    explicit MapView(const QRectF &frame);
    ~MapView() override;

    void setDelegate(MapViewDelegate *delegate);
    MapViewDelegate *delegate() const { return m_delegate.get(); }

    // The user mark.
    bool showsUserLocation() const { return m_showsUserLocation; }
    void setShowsUserLocation(bool on);
    void updateUserLocation(CLLocationCoordinate2D fix);
    const UserLocation *userLocation() const;

    // The visible area. A region set shows at least its span (the zoom is the largest
    // at which both deltas fit); region() answers what is shown.
    MKCoordinateRegion region() const;
    void setRegion_animated(MKCoordinateRegion region, bool animated);
    void setRegion(MKCoordinateRegion region) { setRegion_animated(region, false); }
    CLLocationCoordinate2D centerCoordinate() const { return m_center; }
    void setCenterCoordinate_animated(CLLocationCoordinate2D center, bool animated);
    // Fractional web-mercator zoom (0 = the world in one tile).
    double zoomLevel() const { return m_zoom; }
    void setZoomLevel(double zoom);
    static constexpr double MinZoom = 2.0;
    static constexpr double MaxZoom = 19.0;

    // Heading in degrees, clockwise: the compass direction at the top of the map.
    double rotation() const { return m_rotation; }
    void setRotation(double degrees);

    // Annotations.
    void addAnnotations(const QList<MapAnnotation *> &annotations);
    void removeAnnotations(const QList<MapAnnotation *> &annotations);
    void addAnnotation(MapAnnotation *annotation);
    void removeAnnotation(MapAnnotation *annotation);
    QList<MapAnnotation *> annotations() const { return m_annotations; }
    AnnotationView *viewForAnnotation(MapAnnotation *annotation) const;
    // The annotation's coordinate changed: its view moves there (the view is kept).
    void annotationDidMove(MapAnnotation *annotation);

    // Selection; the selected annotation stays selected until another is chosen,
    // deselectAnnotation is called, or it is removed.
    void selectAnnotation_animated(MapAnnotation *annotation, bool animated);
    void deselectAnnotation_animated(MapAnnotation *annotation, bool animated);
    QList<MapAnnotation *> selectedAnnotations() const;

    // Projection; view nullptr means the map itself.
    QPointF convertCoordinate_toPointToView(CLLocationCoordinate2D coordinate, View *view) const;
    CLLocationCoordinate2D convertPoint_toCoordinateFromView(QPointF point, View *view) const;

    // The topmost view that takes touches at a point of the map, nullptr when none.
    AnnotationView *annotationViewAt(QPointF point) const;

    // The cache this map draws from (shared by every map).
    TileCache *tileCache() const { return m_tiles; }
    // The bubble of the selected view, nullptr when none shows.
    CalloutView *calloutView() const;

protected:
    void drawRect(QPainter &p, const QRectF &rect) override;
    void layoutSubviews() override;
    bool allowsOverflow() const override { return false; }
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    bool event(QEvent *e) override;

private:
    struct Entry;
    AnnotationView *makeView(MapAnnotation *annotation);
    void placeAnnotationViews();
    void catchUpViews();
    QPointF drawnTopLeft(const AnnotationView *view, QPointF worldCentre) const;
    // The view's point in the world image, kept while neither zoom nor coordinate change.
    QPointF project(const AnnotationView *view, CLLocationCoordinate2D c);
    void placeView(AnnotationView *view, CLLocationCoordinate2D c, QPointF worldCentre);
    void placeView(AnnotationView *view, CLLocationCoordinate2D c) { placeView(view, c, worldCentre()); }
    QPointF pointOfWorld(QPointF world, QPointF worldCentre) const;
    void placeCallout();
    void setCamera(CLLocationCoordinate2D center, double zoom);
    double zoomForSpan(CLLocationCoordinate2D center, MKCoordinateSpan span) const;
    void drawTiles(QPainter &p);
    void drawScale(QPainter &p);
    void drawAnnotationViews(QPainter &p, const QRectF &dirty);
    // A view as this paint draws it: where, how opaque, and whether as its backdrop.
    struct Drawn
    {
        AnnotationView *view;
        QPointF at;
        double opacity;
        bool backdrop;
    };
    std::vector<Drawn> &viewsToDraw(double baseOpacity, const QRectF &dirty);
    static void leaveOutCovered(std::vector<Drawn> &drawn, const QRectF &dirty);
    void adoptView(AnnotationView *view, bool atBottom);
    void followDrops(const QList<AnnotationView *> &views);
    void discardView(AnnotationView *view);
    void showUserMark();
    void animateCamera(CLLocationCoordinate2D center, double zoom);
    void stopCameraAnimation();
    void panBy(QPointF delta);
    void zoomAround(QPointF anchor, double newZoom);
    QPointF worldCentre() const;
    void selectView(AnnotationView *view);
    void deselectCurrent();

    WeakDelegate<MapViewDelegate> m_delegate;
    TileCache *m_tiles;
    CLLocationCoordinate2D m_center{30.2741, 120.1551};
    double m_zoom = 12;
    double m_rotation = 0;
    CLLocationCoordinate2D m_targetCenter; // while the camera animates
    double m_targetZoom = 0;
    QList<MapAnnotation *> m_annotations;
    QHash<MapAnnotation *, AnnotationView *> m_views;
    QList<AnnotationView *> m_stack; // drawing order, the user mark first
    std::vector<Drawn> m_drawn;      // kept between paints for its capacity
    // Each view's point in the world image, kept while neither zoom nor coordinate
    // changes, so that a pan only shifts the views.
    struct Projected
    {
        CLLocationCoordinate2D coordinate;
        double zoom = -1;
        QPointF world;
    };
    QHash<const AnnotationView *, Projected> m_projected;
    // While a finger drags the map, the resting views' widgets stay where they were and
    // the map draws them from m_projected; they are put in place when the drag ends.
    bool m_viewsBehind = false;
    // The views whose layer animates, with what the animation made of them at the last
    // frame: the map draws the state of its last frame, as a widget's effect would.
    struct Dropping
    {
        QPointer<AnnotationView> view;
        QPointF offset;
        double opacity = 1;
    };
    QHash<const AnnotationView *, Dropping> m_dropping;
    bool takeDropState();
    AnimationHandle m_dropTicker;
    QPointer<AnnotationView> m_selected;
    QPointer<CalloutView> m_callout;
    bool m_showsUserLocation = false;
    UserLocation *m_userLocation;
    QPointer<AnnotationView> m_userView;
    // Touch tracking.
    bool m_pressed = false, m_dragging = false, m_longPressed = false;
    Timer *m_longPressTimer = nullptr;
    QPointF m_pressPos, m_lastPos;
    QPointer<AnnotationView> m_pressedView;
    struct CameraAnimation;
    CameraAnimation *m_cameraAnimation = nullptr;
};
