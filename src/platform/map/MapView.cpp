/*
 * Keeps the map's camera (centre, zoom and heading) and the annotation views placed under it.
 * Every camera change goes through setCamera, which clamps and normalises, places the views and
 * asks for a paint; animateCamera drives setCamera from an animator tick. Annotation views are
 * hidden children that the map positions and draws itself. While dragging, the map only caches
 * their world points and catches up later, and it follows any drop animation with its own ticker.
 * Selection adds a callout above the selected view and tells the delegate.
 */
#include "platform/map/MapView.h"

#include "platform/foundation/Timer.h"
#include "platform/map/AnnotationView.h"
#include "platform/map/CalloutView.h"
#include "platform/map/GeoMath.h"
#include "platform/map/MapAnnotation.h"
#include "platform/map/MapStyle.h"
#include "platform/map/MapViewDelegate.h"
#include "platform/map/PinAnnotationView.h"
#include "platform/map/TileCache.h"
#include "platform/map/UserLocationView.h"
#include "platform/ui/core/Animations.h"
#include "platform/ui/core/Animator.h"

#include <QtMath>
#include <algorithm>
#include <cmath>
#include <utility>

namespace {
// Length of one camera animation, in seconds.
constexpr double kCameraSeconds = 0.3;

bool finite(CLLocationCoordinate2D c)
{
    return std::isfinite(c.latitude) && std::isfinite(c.longitude);
}

// Latitude is clamped to the square world. Longitude is wrapped by remainder into [-180, 180], and
// 180 is then folded onto -180, so 190 becomes -170 and 180 becomes -180.
CLLocationCoordinate2D normalised(CLLocationCoordinate2D c)
{
    c.latitude = std::clamp(c.latitude, -WebMercator::MaxLatitude, WebMercator::MaxLatitude);
    c.longitude = std::remainder(c.longitude, 360.0);
    if (c.longitude == 180.0)
        c.longitude = -180.0;
    return c;
}
} // namespace

struct MapView::CameraAnimation
{
    AnimationHandle animation; // stops the camera when the animation is dropped
};

// Tiles come from the shared cache. The map owns its user location annotation and deletes it in
// the destructor.
MapView::MapView(const QRectF &frame) : View(frame), m_tiles(&TileCache::shared()), m_userLocation(new UserLocation)
{
    setBackgroundColor(MapStyle::standard().grid.land);
    setClipsToBounds(true);
    // Any tile that arrives repaints the whole map.
    connect(m_tiles, &TileCache::tileArrived, this, [this] { update(); });
    m_longPressTimer = new Timer(this);
}

MapView::~MapView()
{
    // Stops any camera animation before the user location is deleted.
    stopCameraAnimation();
    delete m_userLocation;
}

void MapView::setDelegate(MapViewDelegate *delegate)
{
    m_delegate = delegate;
}

// ---- camera ----

QPointF MapView::worldCentre() const
{
    return WebMercator::project(m_center, m_zoom);
}

void MapView::setCamera(CLLocationCoordinate2D center, double zoom)
{
    // Non-finite input is ignored outright, leaving the camera as it was.
    if (!finite(center) || !std::isfinite(zoom))
        return;
    m_center = normalised(center);
    // Zoom is clamped to MinZoom..MaxZoom.
    m_zoom = std::clamp(zoom, MinZoom, MaxZoom);
    placeAnnotationViews();
    update();
}

void MapView::stopCameraAnimation()
{
    if (m_cameraAnimation) {
        // Deleting the holder drops its animation handle, and that stops the animation.
        delete m_cameraAnimation;
        m_cameraAnimation = nullptr;
    }
}

void MapView::animateCamera(CLLocationCoordinate2D center, double zoom)
{
    // A running animation stops first, even if the new target is then refused.
    stopCameraAnimation();
    if (!finite(center) || !std::isfinite(zoom))
        return;
    zoom = std::clamp(zoom, MinZoom, MaxZoom);
    center = normalised(center);
    // With animations off, or with the map not on screen, the camera jumps straight to the target.
    if (!Animations::areAnimationsEnabled() || !isVisibleOnScreen()) {
        setCamera(center, zoom);
        return;
    }
    const CLLocationCoordinate2D from = m_center;
    const double fromZoom = m_zoom;
    // The shorter way round the date line.
    const double dLon = std::remainder(center.longitude - from.longitude, 360.0);
    const qint64 start = Animator::nowMs();
    // The targets are kept so that region() and a zero-span setRegion read where the camera is
    // going.
    m_targetCenter = center;
    m_targetZoom = zoom;
    m_cameraAnimation = new CameraAnimation;
    QPointer<MapView> self(this);
    m_cameraAnimation->animation = Animator::start([self, from, fromZoom, center, zoom, dLon, start](qint64 now) {
        if (!self)
            return false;
        // t runs from 0 to 1 over kCameraSeconds, and e = 1 - (1 - t)². Halfway in time (t = 0.5),
        // the camera has covered 75% of the way.
        const double t = std::clamp((now - start) / (kCameraSeconds * 1000), 0.0, 1.0);
        const double e = 1 - (1 - t) * (1 - t); // ease out
        // Longitude may run past ±180 here; setCamera normalises it.
        CLLocationCoordinate2D c{from.latitude + (center.latitude - from.latitude) * e, from.longitude + dLon * e};
        self->setCamera(c, fromZoom + (zoom - fromZoom) * e);
        if (t >= 1) {
            // The last frame lands exactly on the target (e = 1) and clears the holder, so
            // region() reads the live camera again; returning false ends the animator.
            delete self->m_cameraAnimation;
            self->m_cameraAnimation = nullptr;
            return false;
        }
        return true;
    });
}

// The zoom at which the span fits the view: the smaller of the width fit and the height fit,
// capped at MaxZoom. A zero delta or a zero view size leaves that axis out.
double MapView::zoomForSpan(CLLocationCoordinate2D center, MKCoordinateSpan span) const
{
    const double w = bounds().width(), h = bounds().height();
    double zoom = MaxZoom;
    if (span.longitudeDelta > 0 && w > 0)
        zoom = std::min(zoom, std::log2(w * 360.0 / (std::min(span.longitudeDelta, 360.0) * WebMercator::TileSize)));
    if (span.latitudeDelta > 0 && h > 0) {
        // Top and bottom are clamped to the limits of the mercator world.
        const double top = std::min(center.latitude + span.latitudeDelta / 2, WebMercator::MaxLatitude);
        const double bottom = std::max(center.latitude - span.latitudeDelta / 2, -WebMercator::MaxLatitude);
        const double dy = WebMercator::project({bottom, 0}, 0).y() - WebMercator::project({top, 0}, 0).y();
        // The larger half decides, as the centre stays where it was asked to be.
        const double half =
            std::max(WebMercator::project({center.latitude, 0}, 0).y() - WebMercator::project({top, 0}, 0).y(),
                     WebMercator::project({bottom, 0}, 0).y() - WebMercator::project({center.latitude, 0}, 0).y());
        // needed is in zoom-0 pixels. Because the centre is kept, twice the larger half can exceed
        // the whole span, and then the larger figure decides.
        const double needed = std::max(dy, 2 * half);
        // Guards log2 against a height needing nothing, such as a span squeezed to zero by the
        // clamps.
        if (needed > 0)
            zoom = std::min(zoom, std::log2(h / needed));
    }
    return zoom;
}

MKCoordinateRegion MapView::region() const
{
    // While the camera moves, what it moves to: hosts set a region and read it back.
    const CLLocationCoordinate2D center = m_cameraAnimation ? m_targetCenter : m_center;
    const double zoom = m_cameraAnimation ? m_targetZoom : m_zoom;
    // Top and bottom latitudes are read back from the world pixels half a view above and below the
    // centre, so latitudeDelta follows the mercator stretch; the heading is not taken into
    // account.
    const QPointF wc = WebMercator::project(center, zoom);
    const double halfW = bounds().width() / 2, halfH = bounds().height() / 2;
    const double top = WebMercator::unproject(wc - QPointF(0, halfH), zoom).latitude;
    const double bottom = WebMercator::unproject(wc + QPointF(0, halfH), zoom).latitude;
    const double worldSize = WebMercator::TileSize * std::exp2(zoom);
    MKCoordinateRegion r;
    r.center = center;
    r.span.latitudeDelta = top - bottom;
    // The longitude span is linear in x and capped at one world, so a view wider than the world
    // still reports 360.
    r.span.longitudeDelta = std::min(360.0, 2 * halfW * 360.0 / worldSize);
    return r;
}

void MapView::setRegion_animated(MKCoordinateRegion region, bool animated)
{
    // Any non-finite field refuses the whole region.
    if (!finite(region.center) || !std::isfinite(region.span.latitudeDelta)
        || !std::isfinite(region.span.longitudeDelta))
        return;
    const CLLocationCoordinate2D center = normalised(region.center);
    // A span of nothing keeps the zoom: there is no area to fit.
    const bool hasSpan = region.span.latitudeDelta > 0 || region.span.longitudeDelta > 0;
    // A zero span keeps the target zoom while animating, and the current zoom otherwise.
    const double zoom = hasSpan ? zoomForSpan(center, region.span) : (m_cameraAnimation ? m_targetZoom : m_zoom);
    if (animated) {
        animateCamera(center, zoom);
    } else {
        // A jump cancels any animation, so the animation cannot carry the camera on to its old
        // target.
        stopCameraAnimation();
        setCamera(center, zoom);
    }
}

void MapView::setCenterCoordinate_animated(CLLocationCoordinate2D center, bool animated)
{
    // With a span of nothing, the centre moves and the zoom stays.
    setRegion_animated({center, {}}, animated);
}

void MapView::setZoomLevel(double zoom)
{
    // Zooms in place, around the current centre.
    stopCameraAnimation();
    setCamera(m_center, zoom);
}

void MapView::setRotation(double degrees)
{
    if (!std::isfinite(degrees))
        return;
    // Folded into [0, 360): fmod keeps the sign, so -90 stays -90 and then becomes 270.
    m_rotation = std::fmod(degrees, 360.0);
    if (m_rotation < 0)
        m_rotation += 360.0;
    placeAnnotationViews();
    update();
}

void MapView::panBy(QPointF delta)
{
    // The map follows the finger: the world moves with it, turned by the heading.
    const QPointF world = worldCentre() - WebMercator::rotated(delta, qDegreesToRadians(m_rotation));
    // World y is clamped to the world image, so a pan cannot go past the top or bottom edge. x is
    // left free, and setCamera's normalising wraps it.
    const double size = WebMercator::TileSize * std::exp2(m_zoom);
    setCamera(WebMercator::unproject(QPointF(world.x(), std::clamp(world.y(), 0.0, size)), m_zoom), m_zoom);
}

void MapView::zoomAround(QPointF anchor, double newZoom)
{
    newZoom = std::clamp(newZoom, MinZoom, MaxZoom);
    // The coordinate under the anchor stays under it: its world point at the new zoom, less the
    // anchor's turned offset from the view's centre, gives the new centre.
    const CLLocationCoordinate2D under = convertPoint_toCoordinateFromView(anchor, nullptr);
    const QPointF offset = WebMercator::rotated(anchor - bounds().center(), qDegreesToRadians(m_rotation));
    const QPointF world = WebMercator::project(under, newZoom) - offset;
    setCamera(WebMercator::unproject(world, newZoom), newZoom);
}

// ---- projection ----

QPointF MapView::convertCoordinate_toPointToView(CLLocationCoordinate2D coordinate, View *view) const
{
    // Uses the live camera, even while it animates.
    const QPointF p = pointOfWorld(WebMercator::project(coordinate, m_zoom), worldCentre());
    if (!view || view == this)
        return p;
    return convertPoint_toView(p, view);
}

QPointF MapView::pointOfWorld(QPointF w, QPointF wc) const
{
    // The nearer copy of the world, so that a point just across the date line shows.
    const double size = WebMercator::TileSize * std::exp2(m_zoom);
    // remainder picks the copy of x within half a world of the centre. For example, with a world
    // size of 1024, centre x 1000 and point x 30, the result is 1054.
    w.setX(wc.x() + std::remainder(w.x() - wc.x(), size));
    // Turned back by the heading from the world to the screen, about the view's centre.
    return bounds().center() + WebMercator::rotated(w - wc, -qDegreesToRadians(m_rotation));
}

CLLocationCoordinate2D MapView::convertPoint_toCoordinateFromView(QPointF point, View *view) const
{
    // A point in another view is first brought into the map's own coordinates.
    if (view && view != this)
        point = view->convertPoint_toView(point, const_cast<MapView *>(this));
    const QPointF w = worldCentre() + WebMercator::rotated(point - bounds().center(), qDegreesToRadians(m_rotation));
    // Normalised, so points beyond the world's sides give longitudes in range and latitudes past
    // the edges clamp.
    return normalised(WebMercator::unproject(w, m_zoom));
}

void MapView::layoutSubviews()
{
    View::layoutSubviews();
    // The tile cache's memory is sized to the view.
    m_tiles->fitMemoryToView(bounds().size());
    placeAnnotationViews();
}

// ---- annotations ----

QPointF MapView::project(const AnnotationView *view, CLLocationCoordinate2D c)
{
    // Caches each view's world point and recomputes it only when the zoom or the coordinate
    // changes; operator[] adds an entry on first use.
    Projected &p = m_projected[view];
    if (p.zoom != m_zoom || p.coordinate.latitude != c.latitude || p.coordinate.longitude != c.longitude)
        p = Projected{c, m_zoom, WebMercator::project(c, m_zoom)};
    return p.world;
}

void MapView::placeView(AnnotationView *view, CLLocationCoordinate2D c, QPointF worldCentre)
{
    // The view's centre goes on the coordinate, with no centre offset.
    view->setCenter(pointOfWorld(project(view, c), worldCentre));
}

void MapView::placeAnnotationViews()
{
    const QPointF wc = worldCentre();
    // Moving hundreds of hidden widgets on every frame of a drag costs more than drawing
    // them: only the views whose widget is read meanwhile (the selected one under its
    // callout, falling ones whose drop is measured from their place) move now.
    m_viewsBehind = m_dragging;
    for (auto it = m_views.cbegin(); it != m_views.cend(); ++it) {
        AnnotationView *view = it.value();
        // When not dragging, every view moves. m_viewsBehind records whether widgets were skipped,
        // for catchUpViews and drawnTopLeft.
        if (!m_viewsBehind || view == m_selected || m_dropping.contains(view))
            placeView(view, it.key()->coordinate(), wc);
        else
            project(view, it.key()->coordinate());
    }
    // The user mark always moves, even during a drag.
    if (m_userView)
        placeView(m_userView, m_userLocation->location(), wc);
    placeCallout();
}

void MapView::catchUpViews()
{
    // Clears the flag, and returns at once if no view was left behind.
    if (!std::exchange(m_viewsBehind, false))
        return;
    const QPointF wc = worldCentre();
    for (auto it = m_views.cbegin(); it != m_views.cend(); ++it)
        placeView(it.value(), it.key()->coordinate(), wc);
}

QPointF MapView::drawnTopLeft(const AnnotationView *view, QPointF wc) const
{
    // Where the widget would be, rounded to whole pixels as its geometry is.
    if (!m_viewsBehind)
        return view->geometry().topLeft();
    // A view left behind is drawn from its cached world point. That point is converted to the
    // widget's would-be top-left in map coordinates, shifted by the difference between the two
    // widgets' origins.
    const QPointF centre = pointOfWorld(m_projected.value(view).world, wc);
    const QSizeF size = view->frame().size();
    const QPointF r =
        widgetOrigin() + QPointF(centre.x() - size.width() / 2, centre.y() - size.height() / 2) - view->widgetOrigin();
    return QPointF(qRound(r.x()), qRound(r.y()));
}

AnnotationView *MapView::makeView(MapAnnotation *annotation)
{
    AnnotationView *view = nullptr;
    // The delegate's view comes first; a null answer falls back to the kit's own views.
    if (MapViewDelegate *d = m_delegate.get())
        view = d->mapView_viewForAnnotation(this, annotation);
    if (!view) {
        if (annotation == m_userLocation) {
            view = new UserLocationView(annotation, QStringLiteral("userLocation"));
        } else {
            auto *pin = new PinAnnotationView(annotation, QStringLiteral("pin"));
            // A pin offers a callout only for an annotation with a title.
            pin->setCanShowCallout(!annotation->title().isEmpty());
            view = pin;
        }
    }
    // A delegate's view that came without an annotation is given this one.
    if (!view->annotation())
        view->setAnnotation(annotation);
    return view;
}

void MapView::addAnnotations(const QList<MapAnnotation *> &annotations)
{
    QList<AnnotationView *> added;
    for (MapAnnotation *a : annotations) {
        // Null entries, annotations already on the map and the user location are skipped, so
        // adding the same annotation again does nothing.
        if (!a || m_views.contains(a) || a == m_userLocation)
            continue;
        AnnotationView *view = makeView(a);
        m_annotations.append(a);
        m_views.insert(a, view);
        adoptView(view, false);
        // The view is placed at once, before the delegate sees it.
        placeView(view, a->coordinate());
        added.append(view);
    }
    // The callout stays above every pin, including the ones just added.
    if (m_callout)
        m_callout->raise();
    if (added.isEmpty())
        return;
    // The delegate hears of only the newly added views, before drops are followed, so a drop
    // animation it starts on them is caught.
    if (MapViewDelegate *d = m_delegate.get())
        d->mapView_didAddAnnotationViews(this, added);
    followDrops(added);
    update();
}

void MapView::adoptView(AnnotationView *view, bool atBottom)
{
    // A child for ownership and geometry, hidden for good: the map draws it.
    view->setParent(this);
    view->QWidget::hide();
    // m_stack is the drawing order, front first, so prepending puts a view under all the others.
    if (atBottom)
        m_stack.prepend(view);
    else
        m_stack.append(view);
}

void MapView::followDrops(const QList<AnnotationView *> &views)
{
    // A view's own layer animation repaints only the view, which is not on screen: the
    // map draws again on every frame while one of its views drops, and once after.
    for (AnnotationView *view : views)
        if (!view->layer()->animationKeys().isEmpty())
            m_dropping.insert(view, Dropping{view, QPointF(), 1});
    // The ticker starts only if some view is still dropping and no ticker runs already. Each tick
    // repaints and reads the drop state again, and the ticker stops once no view drops.
    if (!takeDropState() || m_dropTicker.isRunning())
        return;
    m_dropTicker = Animator::start([this](qint64) {
        update();
        return takeDropState();
    });
}

bool MapView::takeDropState()
{
    for (auto it = m_dropping.begin(); it != m_dropping.end();) {
        AnnotationView *view = it->view;
        // An entry whose view is null, or whose view's animations have ended, leaves the set.
        if (!view || view->layer()->animationKeys().isEmpty()) {
            it = m_dropping.erase(it);
            continue;
        }
        // Stores the offset and opacity the drop shows at this moment, so the view can be drawn as
        // the animation has it.
        it->offset = view->layer()->presentationOffset();
        it->opacity = view->layer()->presentationOpacity();
        ++it;
    }
    return !m_dropping.isEmpty();
}

void MapView::addAnnotation(MapAnnotation *annotation)
{
    addAnnotations({annotation});
}

void MapView::discardView(AnnotationView *view)
{
    if (!view)
        return;
    // Discarding the selected view clears the selection and its callout without telling the
    // delegate.
    if (view == m_selected) {
        view->setSelected(false);
        m_selected = nullptr;
        delete m_callout;
    }
    if (view == m_pressedView)
        m_pressedView = nullptr;
    m_stack.removeOne(view);
    m_projected.remove(view);
    m_dropping.remove(view);
    view->removeFromSuperview();
    // deleteLater keeps the view alive until control returns to the event loop.
    view->deleteLater();
    update();
}

void MapView::removeAnnotations(const QList<MapAnnotation *> &annotations)
{
    for (MapAnnotation *a : annotations) {
        if (!m_views.contains(a))
            continue;
        // Annotations that are not on the map are skipped above; the others keep their order in
        // m_annotations.
        m_annotations.removeAll(a);
        discardView(m_views.take(a));
    }
}

void MapView::removeAnnotation(MapAnnotation *annotation)
{
    removeAnnotations({annotation});
}

void MapView::annotationDidMove(MapAnnotation *annotation)
{
    if (AnnotationView *view = m_views.value(annotation)) {
        // Only annotations with a view move here; the user location moves through
        // updateUserLocation.
        placeView(view, annotation->coordinate());
        if (view == m_selected)
            placeCallout();
        // A card may be drawn away from its frame (while it drops): the whole map is
        // drawn again, so that no copy stays where it stood.
        update();
    }
}

AnnotationView *MapView::viewForAnnotation(MapAnnotation *annotation) const
{
    // The user location's view is kept apart from m_views.
    if (annotation && annotation == m_userLocation)
        return m_userView;
    return m_views.value(annotation);
}

// ---- the user mark ----

const UserLocation *MapView::userLocation() const
{
    return m_userLocation;
}

void MapView::setShowsUserLocation(bool on)
{
    if (m_showsUserLocation == on)
        return;
    m_showsUserLocation = on;
    // Turning the mark off discards its view; the user location and its last fix stay.
    if (!on) {
        discardView(m_userView);
        m_userView = nullptr;
        return;
    }
    showUserMark();
}

void MapView::showUserMark()
{
    // The mark is shown only when asked for, only after a first fix, and only once.
    if (!m_showsUserLocation || !m_userLocation->hasLocation() || m_userView)
        return;
    AnnotationView *view = makeView(m_userLocation);
    m_userView = view;
    // Under every pin.
    adoptView(view, true);
    placeView(view, m_userLocation->location());
    if (MapViewDelegate *d = m_delegate.get())
        d->mapView_didAddAnnotationViews(this, {view});
    followDrops({view});
    update();
}

void MapView::updateUserLocation(CLLocationCoordinate2D fix)
{
    if (!finite(fix))
        return;
    m_userLocation->setLocation(fix);
    if (m_userView) {
        placeView(m_userView, fix);
        placeCallout();
        update();
    } else {
        // The first fix that arrives with the mark switched on creates the mark.
        showUserMark();
    }
}

// ---- selection ----

void MapView::placeCallout()
{
    if (!m_callout || !m_selected)
        return;
    // The callout's bottom, where its tail tip is, sits on the selected view's anchor: its centre
    // y is the anchor's y less half the callout's height.
    const QPointF anchor = m_selected->frame().topLeft() + m_selected->calloutAnchor();
    m_callout->setCenter(QPointF(anchor.x(), anchor.y() - m_callout->frame().height() / 2));
}

void MapView::selectView(AnnotationView *view)
{
    if (!view || view == m_selected)
        return; // a selected pin stays selected
    deselectCurrent();
    m_selected = view;
    view->setSelected(true);
    // A callout needs a view that allows one and an annotation with a non-empty title.
    if (view->canShowCallout() && view->annotation() && !view->annotation()->title().isEmpty()) {
        // The callout may be at most 16 points narrower than the map.
        m_callout = new CalloutView(view->annotation()->title(), view->annotation()->subtitle(), bounds().width() - 16);
        addSubview(m_callout);
        placeCallout();
    }
    if (MapViewDelegate *d = m_delegate.get())
        d->mapView_didSelectAnnotationView(this, view);
}

void MapView::deselectCurrent()
{
    AnnotationView *view = m_selected;
    if (!view)
        return;
    // m_selected is cleared before the view and the delegate are told, so both see no selection.
    m_selected = nullptr;
    view->setSelected(false);
    delete m_callout;
    if (MapViewDelegate *d = m_delegate.get())
        d->mapView_didDeselectAnnotationView(this, view);
}

// The animated flag is ignored, and selection is immediate.
void MapView::selectAnnotation_animated(MapAnnotation *annotation, bool)
{
    selectView(viewForAnnotation(annotation));
}

void MapView::deselectAnnotation_animated(MapAnnotation *annotation, bool)
{
    // Only the selected annotation is deselected; naming any other annotation does nothing.
    if (m_selected && m_selected->annotation() == annotation)
        deselectCurrent();
}

QList<MapAnnotation *> MapView::selectedAnnotations() const
{
    if (m_selected && m_selected->annotation())
        return {m_selected->annotation()};
    return {};
}

CalloutView *MapView::calloutView() const
{
    return m_callout;
}
