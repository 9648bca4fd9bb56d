// The map under a finger: a tap selects the view under it (or deselects on the bare
// map), a drag pans, a press held still is a long press, the wheel and a pinch zoom.
#include "platform/foundation/Timer.h"
#include "platform/map/AnnotationView.h"
#include "platform/map/CalloutView.h"
#include "platform/map/MapView.h"
#include "platform/map/MapViewDelegate.h"

#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {
constexpr double kDragSlop = 4;       // points a press may wander before it is a drag
constexpr double kLongPressSlop = 10; // as the phone's long-press recogniser
constexpr double kLongPressSeconds = 0.5;
} // namespace

AnnotationView *MapView::annotationViewAt(QPointF point) const
{
    // Hit tests read the widgets' places.
    const_cast<MapView *>(this)->catchUpViews();
    for (auto it = m_stack.crbegin(); it != m_stack.crend(); ++it) {
        AnnotationView *view = *it;
        if (!view->isHidden() && view->isUserInteractionEnabled() && view->frame().contains(point))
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
        catchUpViews();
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
