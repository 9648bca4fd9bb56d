#include "platform/map/MapView.h"

#include "platform/foundation/Timer.h"
#include "platform/map/AnnotationView.h"
#include "platform/map/CalloutView.h"
#include "platform/map/GeoMath.h"
#include "platform/map/MapAnnotation.h"
#include "platform/map/MapViewDelegate.h"
#include "platform/map/PinAnnotationView.h"
#include "platform/map/TileCache.h"
#include "platform/map/UserLocationView.h"
#include "platform/ui/Animations.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Font.h"

#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QtMath>
#include <algorithm>
#include <cmath>

namespace {
constexpr double kDragSlop = 4;          // points a press may wander before it is a drag
constexpr double kLongPressSlop = 10;    // as the phone's long-press recogniser
constexpr double kLongPressSeconds = 0.5;
constexpr double kCameraSeconds = 0.3;
const QColor kLand(242, 239, 233);
const QColor kGrid(222, 218, 210);

QPointF rotate(QPointF v, double radians)
{
    const double c = std::cos(radians), s = std::sin(radians);
    return QPointF(v.x() * c - v.y() * s, v.x() * s + v.y() * c);
}

bool finite(CLLocationCoordinate2D c)
{
    return std::isfinite(c.latitude) && std::isfinite(c.longitude);
}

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

MapView::MapView(const QRectF &frame)
    : View(frame), m_tiles(&TileCache::shared()), m_userLocation(new UserLocation)
{
    setBackgroundColor(kLand);
    setClipsToBounds(true);
    connect(m_tiles, &TileCache::tileArrived, this, [this] { update(); });
    m_longPressTimer = new Timer(this);
}

MapView::~MapView()
{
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
    if (!finite(center) || !std::isfinite(zoom))
        return;
    m_center = normalised(center);
    m_zoom = std::clamp(zoom, MinZoom, MaxZoom);
    placeAnnotationViews();
    update();
}

void MapView::stopCameraAnimation()
{
    if (m_cameraAnimation) {
        delete m_cameraAnimation;
        m_cameraAnimation = nullptr;
    }
}

void MapView::animateCamera(CLLocationCoordinate2D center, double zoom)
{
    stopCameraAnimation();
    if (!finite(center) || !std::isfinite(zoom))
        return;
    zoom = std::clamp(zoom, MinZoom, MaxZoom);
    center = normalised(center);
    if (!Animations::areAnimationsEnabled() || !isVisibleOnScreen()) {
        setCamera(center, zoom);
        return;
    }
    const CLLocationCoordinate2D from = m_center;
    const double fromZoom = m_zoom;
    // The shorter way round the date line.
    const double dLon = std::remainder(center.longitude - from.longitude, 360.0);
    const qint64 start = Animator::nowMs();
    m_targetCenter = center;
    m_targetZoom = zoom;
    m_cameraAnimation = new CameraAnimation;
    QPointer<MapView> self(this);
    m_cameraAnimation->animation = Animator::start([self, from, fromZoom, center, zoom, dLon, start](qint64 now) {
        if (!self)
            return false;
        const double t = std::clamp((now - start) / (kCameraSeconds * 1000), 0.0, 1.0);
        const double e = 1 - (1 - t) * (1 - t); // ease out
        CLLocationCoordinate2D c{from.latitude + (center.latitude - from.latitude) * e, from.longitude + dLon * e};
        self->setCamera(c, fromZoom + (zoom - fromZoom) * e);
        if (t >= 1) {
            delete self->m_cameraAnimation;
            self->m_cameraAnimation = nullptr;
            return false;
        }
        return true;
    });
}

double MapView::zoomForSpan(CLLocationCoordinate2D center, MKCoordinateSpan span) const
{
    const double w = bounds().width(), h = bounds().height();
    double zoom = MaxZoom;
    if (span.longitudeDelta > 0 && w > 0)
        zoom = std::min(zoom, std::log2(w * 360.0 / (std::min(span.longitudeDelta, 360.0) * WebMercator::TileSize)));
    if (span.latitudeDelta > 0 && h > 0) {
        const double top = std::min(center.latitude + span.latitudeDelta / 2, WebMercator::MaxLatitude);
        const double bottom = std::max(center.latitude - span.latitudeDelta / 2, -WebMercator::MaxLatitude);
        const double dy = WebMercator::project({bottom, 0}, 0).y() - WebMercator::project({top, 0}, 0).y();
        // The larger half decides, as the centre stays where it was asked to be.
        const double half = std::max(WebMercator::project({center.latitude, 0}, 0).y() - WebMercator::project({top, 0}, 0).y(),
                                     WebMercator::project({bottom, 0}, 0).y() - WebMercator::project({center.latitude, 0}, 0).y());
        const double needed = std::max(dy, 2 * half);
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
    const QPointF wc = WebMercator::project(center, zoom);
    const double halfW = bounds().width() / 2, halfH = bounds().height() / 2;
    const double top = WebMercator::unproject(wc - QPointF(0, halfH), zoom).latitude;
    const double bottom = WebMercator::unproject(wc + QPointF(0, halfH), zoom).latitude;
    const double worldSize = WebMercator::TileSize * std::exp2(zoom);
    MKCoordinateRegion r;
    r.center = center;
    r.span.latitudeDelta = top - bottom;
    r.span.longitudeDelta = std::min(360.0, 2 * halfW * 360.0 / worldSize);
    return r;
}

void MapView::setRegion_animated(MKCoordinateRegion region, bool animated)
{
    if (!finite(region.center) || !std::isfinite(region.span.latitudeDelta) || !std::isfinite(region.span.longitudeDelta))
        return;
    const CLLocationCoordinate2D center = normalised(region.center);
    // A span of nothing keeps the zoom: there is no area to fit.
    const bool hasSpan = region.span.latitudeDelta > 0 || region.span.longitudeDelta > 0;
    const double zoom = hasSpan ? zoomForSpan(center, region.span) : (m_cameraAnimation ? m_targetZoom : m_zoom);
    if (animated) {
        animateCamera(center, zoom);
    } else {
        stopCameraAnimation();
        setCamera(center, zoom);
    }
}

void MapView::setCenterCoordinate_animated(CLLocationCoordinate2D center, bool animated)
{
    setRegion_animated({center, {}}, animated);
}

void MapView::setZoomLevel(double zoom)
{
    stopCameraAnimation();
    setCamera(m_center, zoom);
}

void MapView::setRotation(double degrees)
{
    if (!std::isfinite(degrees))
        return;
    m_rotation = std::fmod(degrees, 360.0);
    if (m_rotation < 0)
        m_rotation += 360.0;
    placeAnnotationViews();
    update();
}

void MapView::panBy(QPointF delta)
{
    // The map follows the finger: the world moves with it, turned by the heading.
    const QPointF world = worldCentre() - rotate(delta, qDegreesToRadians(m_rotation));
    const double size = WebMercator::TileSize * std::exp2(m_zoom);
    setCamera(WebMercator::unproject(QPointF(world.x(), std::clamp(world.y(), 0.0, size)), m_zoom), m_zoom);
}

void MapView::zoomAround(QPointF anchor, double newZoom)
{
    newZoom = std::clamp(newZoom, MinZoom, MaxZoom);
    const CLLocationCoordinate2D under = convertPoint_toCoordinateFromView(anchor, nullptr);
    const QPointF offset = rotate(anchor - bounds().center(), qDegreesToRadians(m_rotation));
    const QPointF world = WebMercator::project(under, newZoom) - offset;
    setCamera(WebMercator::unproject(world, newZoom), newZoom);
}

// ---- projection ----

QPointF MapView::convertCoordinate_toPointToView(CLLocationCoordinate2D coordinate, View *view) const
{
    const QPointF wc = worldCentre();
    QPointF w = WebMercator::project(coordinate, m_zoom);
    // The nearer copy of the world, so that a point just across the date line shows.
    const double size = WebMercator::TileSize * std::exp2(m_zoom);
    w.setX(wc.x() + std::remainder(w.x() - wc.x(), size));
    const QPointF p = bounds().center() + rotate(w - wc, -qDegreesToRadians(m_rotation));
    if (!view || view == this)
        return p;
    return convertPoint_toView(p, view);
}

CLLocationCoordinate2D MapView::convertPoint_toCoordinateFromView(QPointF point, View *view) const
{
    if (view && view != this)
        point = view->convertPoint_toView(point, const_cast<MapView *>(this));
    const QPointF w = worldCentre() + rotate(point - bounds().center(), qDegreesToRadians(m_rotation));
    return normalised(WebMercator::unproject(w, m_zoom));
}

// ---- drawing ----

void MapView::drawRect(QPainter &p, const QRectF &)
{
    const int z = std::clamp(int(std::floor(m_zoom + 0.5)), 0, int(MaxZoom));
    const double scale = std::exp2(m_zoom - z);
    const double tileSize = WebMercator::TileSize * scale;
    const int n = 1 << z;
    const QPointF wc = worldCentre();
    const double radians = qDegreesToRadians(m_rotation);

    // The world rectangle under the (possibly turned) view.
    const QRectF b = bounds();
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (const QPointF &corner : {b.topLeft(), b.topRight(), b.bottomLeft(), b.bottomRight()}) {
        const QPointF w = wc + rotate(corner - b.center(), radians);
        minX = std::min(minX, w.x()), maxX = std::max(maxX, w.x());
        minY = std::min(minY, w.y()), maxY = std::max(maxY, w.y());
    }
    const int x0 = int(std::floor(minX / tileSize)), x1 = int(std::floor(maxX / tileSize));
    const int y0 = std::max(0, int(std::floor(minY / tileSize))), y1 = std::min(n - 1, int(std::floor(maxY / tileSize)));

    p.save();
    p.translate(b.center());
    p.rotate(-m_rotation);
    // Whole tiles drawn at whole-point places do not need smoothing; scaled ones do.
    const bool scaled = std::abs(scale - 1) > 1e-3;
    p.setRenderHint(QPainter::SmoothPixmapTransform, scaled && !m_dragging);
    for (int ty = y0; ty <= y1; ++ty) {
        for (int tx = x0; tx <= x1; ++tx) {
            const int wrappedX = ((tx % n) + n) % n;
            QRectF target(tx * tileSize - wc.x(), ty * tileSize - wc.y(), tileSize, tileSize);
            if (m_rotation == 0) {
                // Edges on whole pixels, or neighbouring tiles blend into a faint seam.
                const QPointF c = b.center();
                target = QRectF(QPointF(std::round(target.left() + c.x()), std::round(target.top() + c.y())) - c,
                                QPointF(std::round(target.right() + c.x()), std::round(target.bottom() + c.y())) - c);
            }
            const QRectF &snapped = target;
            QPixmap pm = m_tiles->tile(z, wrappedX, ty);
            if (!pm.isNull()) {
                p.drawPixmap(snapped, pm, QRectF(pm.rect()));
                continue;
            }
            // A coarser tile already in memory stands in, magnified, until this one comes.
            bool drawn = false;
            for (int up = 1; up <= 4 && z - up >= 0 && !drawn; ++up) {
                const QPixmap parent = m_tiles->tile(z - up, wrappedX >> up, ty >> up, false);
                if (parent.isNull())
                    continue;
                const int part = 1 << up;
                const double side = double(parent.width()) / part;
                const QRectF source((wrappedX % part) * side, (ty % part) * side, side, side);
                p.drawPixmap(target, parent, source);
                drawn = true;
            }
            if (drawn)
                continue;
            p.fillRect(target, kLand);
            p.setPen(QPen(kGrid, 1));
            for (int i = 0; i < 4; ++i) {
                const double o = i * tileSize / 4;
                p.drawLine(QPointF(target.left() + o, target.top()), QPointF(target.left() + o, target.bottom()));
                p.drawLine(QPointF(target.left(), target.top() + o), QPointF(target.right(), target.top() + o));
            }
        }
    }
    p.restore();
    drawScale(p);
}

void MapView::drawScale(QPainter &p)
{
    // Metres per point at the centre's latitude, and the longest round length under 80 points.
    const double metresPerPoint = std::cos(qDegreesToRadians(m_center.latitude)) * 2 * M_PI * 6378137.0
                                  / (WebMercator::TileSize * std::exp2(m_zoom));
    if (!(metresPerPoint > 0))
        return;
    const double maxMetres = 80 * metresPerPoint;
    double step = std::pow(10.0, std::floor(std::log10(maxMetres)));
    for (double f : {5.0, 2.0, 1.0}) {
        if (f * step <= maxMetres) {
            step *= f;
            break;
        }
    }
    const double len = step / metresPerPoint;
    const QString text = step >= 1000 ? QStringLiteral("%1 km").arg(step / 1000) : QStringLiteral("%1 m").arg(step);
    const QPointF origin(10, bounds().height() - 12);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 255, 255, 200), 4, Qt::SolidLine, Qt::RoundCap));
    p.drawPolyline(QList<QPointF>{origin - QPointF(0, 5), origin, origin + QPointF(len, 0), origin + QPointF(len, -5)});
    p.setPen(QPen(QColor(60, 60, 60), 1.5, Qt::SolidLine, Qt::RoundCap));
    p.drawPolyline(QList<QPointF>{origin - QPointF(0, 5), origin, origin + QPointF(len, 0), origin + QPointF(len, -5)});
    p.setFont(Font::systemFontOfSize(10));
    p.drawText(QRectF(origin.x() + 3, origin.y() - 16, 100, 14), Qt::AlignLeft | Qt::AlignVCenter, text);
    p.restore();
}

void MapView::layoutSubviews()
{
    View::layoutSubviews();
    m_tiles->fitMemoryToView(bounds().size());
    placeAnnotationViews();
}

// ---- annotations ----

void MapView::placeView(AnnotationView *view, CLLocationCoordinate2D c)
{
    view->setCenter(convertCoordinate_toPointToView(c, nullptr));
}

void MapView::placeAnnotationViews()
{
    for (auto it = m_views.cbegin(); it != m_views.cend(); ++it)
        placeView(it.value(), it.key()->coordinate());
    if (m_userView)
        placeView(m_userView, m_userLocation->location());
    placeCallout();
}

AnnotationView *MapView::makeView(MapAnnotation *annotation)
{
    AnnotationView *view = nullptr;
    if (MapViewDelegate *d = m_delegate.get())
        view = d->mapView_viewForAnnotation(this, annotation);
    if (!view) {
        if (annotation == m_userLocation) {
            view = new UserLocationView(annotation, QStringLiteral("userLocation"));
        } else {
            auto *pin = new PinAnnotationView(annotation, QStringLiteral("pin"));
            pin->setCanShowCallout(!annotation->title().isEmpty());
            view = pin;
        }
    }
    if (!view->annotation())
        view->setAnnotation(annotation);
    return view;
}

void MapView::addAnnotations(const QList<MapAnnotation *> &annotations)
{
    QList<AnnotationView *> added;
    for (MapAnnotation *a : annotations) {
        if (!a || m_views.contains(a) || a == m_userLocation)
            continue;
        AnnotationView *view = makeView(a);
        m_annotations.append(a);
        m_views.insert(a, view);
        addSubview(view);
        placeView(view, a->coordinate());
        added.append(view);
    }
    if (m_callout)
        m_callout->raise();
    if (added.isEmpty())
        return;
    if (MapViewDelegate *d = m_delegate.get())
        d->mapView_didAddAnnotationViews(this, added);
}

void MapView::addAnnotation(MapAnnotation *annotation)
{
    addAnnotations({annotation});
}

void MapView::discardView(AnnotationView *view)
{
    if (!view)
        return;
    if (view == m_selected) {
        view->setSelected(false);
        m_selected = nullptr;
        delete m_callout;
    }
    if (view == m_pressedView)
        m_pressedView = nullptr;
    view->removeFromSuperview();
    view->deleteLater();
}

void MapView::removeAnnotations(const QList<MapAnnotation *> &annotations)
{
    for (MapAnnotation *a : annotations) {
        if (!m_views.contains(a))
            continue;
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
    if (!on) {
        discardView(m_userView);
        m_userView = nullptr;
        return;
    }
    showUserMark();
}

void MapView::showUserMark()
{
    if (!m_showsUserLocation || !m_userLocation->hasLocation() || m_userView)
        return;
    AnnotationView *view = makeView(m_userLocation);
    m_userView = view;
    // Under every pin.
    insertSubview_atIndex(view, 0);
    placeView(view, m_userLocation->location());
    if (MapViewDelegate *d = m_delegate.get())
        d->mapView_didAddAnnotationViews(this, {view});
}

void MapView::updateUserLocation(CLLocationCoordinate2D fix)
{
    if (!finite(fix))
        return;
    m_userLocation->setLocation(fix);
    if (m_userView) {
        placeView(m_userView, fix);
        placeCallout();
    } else {
        showUserMark();
    }
}

// ---- selection ----

void MapView::placeCallout()
{
    if (!m_callout || !m_selected)
        return;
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
    if (view->canShowCallout() && view->annotation() && !view->annotation()->title().isEmpty()) {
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
    m_selected = nullptr;
    view->setSelected(false);
    delete m_callout;
    if (MapViewDelegate *d = m_delegate.get())
        d->mapView_didDeselectAnnotationView(this, view);
}

void MapView::selectAnnotation_animated(MapAnnotation *annotation, bool)
{
    selectView(viewForAnnotation(annotation));
}

void MapView::deselectAnnotation_animated(MapAnnotation *annotation, bool)
{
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

// ---- touches ----

AnnotationView *MapView::annotationViewAt(QPointF point) const
{
    const QList<View *> children = subviews();
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        auto *view = qobject_cast<AnnotationView *>(*it);
        if (view && !view->isHidden() && view->isUserInteractionEnabled() && view->frame().contains(point))
            return view;
    }
    return nullptr;
}

void MapView::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    const QPointF pos = e->position() - widgetOrigin();
    m_pressed = true;
    m_dragging = false;
    m_longPressed = false;
    m_pressPos = m_lastPos = pos;
    m_pressedView = annotationViewAt(pos);
    QPointer<MapView> self(this);
    m_longPressTimer->scheduleWithTimeInterval(kLongPressSeconds, false, [self] {
        if (self && self->m_pressed && !self->m_dragging) {
            self->m_longPressed = true;
            const CLLocationCoordinate2D c = self->convertPoint_toCoordinateFromView(self->m_pressPos, nullptr);
            if (MapViewDelegate *d = self->m_delegate.get())
                d->mapview_onLongClick(self, c);
        }
    });
    e->accept();
}

void MapView::mouseMoveEvent(QMouseEvent *e)
{
    if (!m_pressed)
        return;
    const QPointF pos = e->position() - widgetOrigin();
    if (!m_dragging) {
        const double moved = QLineF(pos, m_pressPos).length();
        if (moved <= kDragSlop || (m_longPressed && moved <= kLongPressSlop))
            return;
        m_dragging = true;
        m_longPressTimer->invalidate();
        stopCameraAnimation();
    }
    panBy(pos - m_lastPos);
    m_lastPos = pos;
    e->accept();
}

void MapView::mouseReleaseEvent(QMouseEvent *e)
{
    if (!m_pressed)
        return;
    m_pressed = false;
    m_longPressTimer->invalidate();
    const bool wasDrag = m_dragging, wasLong = m_longPressed;
    m_dragging = false;
    e->accept();
    if (wasDrag) {
        update(); // again with smoothing
        return;
    }
    if (wasLong)
        return;
    AnnotationView *view = annotationViewAt(e->position() - widgetOrigin());
    if (view && view == m_pressedView)
        selectView(view);
    else if (!view && !(m_callout && m_callout->frame().contains(e->position() - widgetOrigin())))
        deselectCurrent();
}

void MapView::wheelEvent(QWheelEvent *e)
{
    const double notches = e->angleDelta().y() / 120.0;
    if (notches == 0) {
        e->ignore();
        return;
    }
    stopCameraAnimation();
    zoomAround(e->position() - widgetOrigin(), m_zoom + notches * 0.5);
    e->accept();
}

bool MapView::event(QEvent *e)
{
    if (e->type() == QEvent::NativeGesture) {
        auto *g = static_cast<QNativeGestureEvent *>(e);
        if (g->gestureType() == Qt::ZoomNativeGesture) {
            stopCameraAnimation();
            // The gesture reports the change of scale since its last event.
            zoomAround(g->position() - widgetOrigin(), m_zoom + std::log2(std::max(0.1, 1.0 + g->value())));
            return true;
        }
    }
    return View::event(e);
}
