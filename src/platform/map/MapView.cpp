#include "platform/map/MapView.h"

#include "platform/map/AnnotationView.h"
#include "platform/map/MapAnnotation.h"
#include "platform/map/MapViewDelegate.h"
#include "platform/map/TileCache.h"

struct MapView::CameraAnimation {};

MapView::MapView(const QRectF &frame) : View(frame), m_tiles(&TileCache::shared()), m_userLocation(new UserLocation) {}
MapView::~MapView() { delete m_userLocation; }
void MapView::setDelegate(MapViewDelegate *d) { m_delegate = d; }
void MapView::setShowsUserLocation(bool on) { m_showsUserLocation = on; }
void MapView::updateUserLocation(CLLocationCoordinate2D fix) { m_userLocation->setLocation(fix); }
const UserLocation *MapView::userLocation() const { return m_userLocation; }
MKCoordinateRegion MapView::region() const { return {m_center, {}}; }
void MapView::setRegion_animated(MKCoordinateRegion r, bool) { m_center = r.center; }
void MapView::setCenterCoordinate_animated(CLLocationCoordinate2D c, bool) { m_center = c; }
void MapView::setZoomLevel(double z) { m_zoom = z; }
void MapView::setRotation(double d) { m_rotation = d; }
void MapView::addAnnotations(const QList<MapAnnotation *> &l) { m_annotations += l; }
void MapView::removeAnnotations(const QList<MapAnnotation *> &l) { for (auto *a : l) m_annotations.removeAll(a); }
void MapView::addAnnotation(MapAnnotation *a) { addAnnotations({a}); }
void MapView::removeAnnotation(MapAnnotation *a) { removeAnnotations({a}); }
AnnotationView *MapView::viewForAnnotation(MapAnnotation *a) const { return m_views.value(a); }
void MapView::selectAnnotation_animated(MapAnnotation *, bool) {}
void MapView::deselectAnnotation_animated(MapAnnotation *, bool) {}
QList<MapAnnotation *> MapView::selectedAnnotations() const { return {}; }
QPointF MapView::convertCoordinate_toPointToView(CLLocationCoordinate2D, View *) const { return {}; }
CLLocationCoordinate2D MapView::convertPoint_toCoordinateFromView(QPointF, View *) const { return {}; }
void MapView::drawRect(QPainter &, const QRectF &) {}
void MapView::layoutSubviews() {}
void MapView::mousePressEvent(QMouseEvent *) {}
void MapView::mouseMoveEvent(QMouseEvent *) {}
void MapView::mouseReleaseEvent(QMouseEvent *) {}
void MapView::wheelEvent(QWheelEvent *) {}
bool MapView::event(QEvent *e) { return View::event(e); }
bool MapView::eventFilter(QObject *w, QEvent *e) { return View::eventFilter(w, e); }
