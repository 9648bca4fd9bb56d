/*
 * Scrolls a content view inside a clipping frame by placing that view at minus the offset. Every
 * offset change goes through applyOffset, which also notifies the delegate and
 * contentOffsetChanged. Touches are seen through an application-wide event filter, so presses on
 * child widgets can still start drags. A press is recorded, and a move past the threshold along a
 * scrollable axis becomes a drag that releases the child's press. On release, an eased settle
 * brings the offset back into range or onto a page. Wheel input moves the offset directly, clamped
 * to the range.
 */
#include "platform/ui/lists/ScrollView.h"

#include "platform/ui/core/BasicAnimation.h"

#include <cmath>

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>

namespace {
// Distance in points a press must move along a scrollable axis before it counts as a drag.
constexpr double DragThreshold = 8;
// Duration of the spring back after a drag ends past an end or between the limits.
constexpr double SpringSeconds = 0.3;
// Duration used both for animated setContentOffset and for settling onto a page.
constexpr double PageSeconds = 0.3;
} // namespace

ScrollView::ScrollView(const QRectF &frame) : View(frame), m_content(new View())
{
    m_content->setProperty("verolt_content_of", true);
    m_content->setParent(this);
    m_content->QWidget::show();
    setClipsToBounds(true);
    // Filtering every application event lets the view see presses aimed at its descendants before
    // they are handled.
    qApp->installEventFilter(this);
    // Gives the content view its first frame and runs the did-scroll path once.
    applyOffset(QPointF(0, 0));
}

ScrollView::~ScrollView() = default;

void ScrollView::setContentSize(const QSizeF &size)
{
    m_contentSize = size;
    // The content view is never smaller than the bounds, so short content still fills the view and
    // takes touches.
    m_content->setFrame(QRectF(-m_offset.x(), -m_offset.y(), qMax(size.width(), bounds().width()),
                               qMax(size.height(), bounds().height())));
}

QPointF ScrollView::minimumContentOffset() const
{
    // Insets allow a negative offset: a top inset of 20 allows y = -20.
    return QPointF(-m_inset.left, -m_inset.top);
}

QPointF ScrollView::maximumContentOffset() const
{
    const QRectF b = bounds();
    // Example: content 1000 high, bounds 400, top inset 20 gives maxY = 600. Content 300 high
    // gives max(-20, -100) = -20, equal to the minimum, so it cannot scroll.
    const double maxX = qMax(-m_inset.left, m_contentSize.width() + m_inset.right - b.width());
    const double maxY = qMax(-m_inset.top, m_contentSize.height() + m_inset.bottom - b.height());
    return QPointF(maxX, maxY);
}

void ScrollView::setContentOffset(const QPointF &offset)
{
    // Any running settle is cancelled even when the offset is unchanged, so an explicit set always
    // overrides an animation.
    m_settle.cancel();
    if (offset == m_offset)
        return;
    applyOffset(offset);
}

void ScrollView::setContentOffset_animated(const QPointF &offset, bool animated)
{
    if (!animated) {
        setContentOffset(offset);
        return;
    }
    // An animated set runs the same eased settle as paging and ends with
    // scrollViewDidEndDecelerating.
    startSettle(offset, PageSeconds);
}

void ScrollView::setContentInset(const EdgeInsets &inset)
{
    m_inset = inset;
    // The offset is not clamped again here; the new limits take effect at the next drag end, wheel
    // step or scroll-to-rect.
    update();
}

void ScrollView::scrollRectToVisible_animated(const QRectF &rect, bool animated)
{
    const QRectF b = bounds();
    QPointF o = m_offset;
    // Bottom and right are checked before top and left, so a rect taller than the view shows its
    // top. Example: offset 0, height 400, rect 300..900 gives 500, then 300.
    if (rect.bottom() > o.y() + b.height())
        o.setY(rect.bottom() - b.height());
    if (rect.top() < o.y())
        o.setY(rect.top());
    if (rect.right() > o.x() + b.width())
        o.setX(rect.right() - b.width());
    if (rect.left() < o.x())
        o.setX(rect.left());
    const QPointF lo = minimumContentOffset(), hi = maximumContentOffset();
    o = QPointF(qBound(lo.x(), o.x(), hi.x()), qBound(lo.y(), o.y(), hi.y()));
    setContentOffset_animated(o, animated);
}

void ScrollView::setPagingEnabled(bool on)
{
    m_paging = on;
}
void ScrollView::setBounces(bool on)
{
    m_bounces = on;
}
void ScrollView::setAlwaysBounceVertical(bool on)
{
    m_alwaysBounceVertical = on;
}
void ScrollView::setAlwaysBounceHorizontal(bool on)
{
    m_alwaysBounceHorizontal = on;
}
void ScrollView::setScrollEnabled(bool on)
{
    m_scrollEnabled = on;
}
void ScrollView::setShowsVerticalScrollIndicator(bool on)
{
    m_showsV = on;
}
void ScrollView::setShowsHorizontalScrollIndicator(bool on)
{
    m_showsH = on;
}

void ScrollView::applyOffset(const QPointF &offset)
{
    m_offset = offset;
    const QRectF b = bounds();
    // The content moves opposite to the offset: an offset of (0, 120) puts the content view's top
    // at -120.
    m_content->setFrame(QRectF(-offset.x(), -offset.y(), qMax(m_contentSize.width(), b.width()),
                               qMax(m_contentSize.height(), b.height())));
    // The delegate may delete the view inside scrollViewDidScroll. The guard stops
    // contentOffsetChanged from running on a deleted object.
    QPointer<ScrollView> self(this);
    if (ScrollViewDelegate *d = delegate())
        d->scrollViewDidScroll(this);
    if (self)
        contentOffsetChanged();
}

void ScrollView::layoutSubviews()
{
    const QRectF b = bounds();
    // Set again on resize, so the content keeps at least the view's size at the same offset.
    m_content->setFrame(QRectF(-m_offset.x(), -m_offset.y(), qMax(m_contentSize.width(), b.width()),
                               qMax(m_contentSize.height(), b.height())));
}

void ScrollView::drawRect(QPainter &, const QRectF &) {}

QPointF ScrollView::restingOffsetFor(const QPointF &offset) const
{
    const QPointF lo = minimumContentOffset(), hi = maximumContentOffset();
    QPointF o(qBound(lo.x(), offset.x(), hi.x()), qBound(lo.y(), offset.y(), hi.y()));
    if (m_paging) {
        const QSizeF page = bounds().size();
        if (page.width() > 0)
            o.setX(qBound(lo.x(), std::round(o.x() / page.width()) * page.width(), hi.x()));
        if (page.height() > 0)
            o.setY(qBound(lo.y(), std::round(o.y() / page.height()) * page.height(), hi.y()));
    }
    return o;
}

void ScrollView::startSettle(const QPointF &target, double seconds)
{
    m_settle.cancel();
    const QPointF from = m_offset;
    // When the view is already at the target, nothing is animated and no did-end-decelerating call
    // follows.
    if (from == target)
        return;
    const qint64 startMs = Animator::nowMs();
    QPointer<ScrollView> self(this);
    // The animator calls this step with the current time until it returns false. The guarded self
    // ends the animation if the view has been deleted.
    m_settle = Animator::start([self, from, target, startMs, seconds](qint64 now) {
        if (!self)
            return false;
        // t is the fraction of the duration elapsed, capped at 1 so the last step lands exactly on
        // the target.
        const double t = qMin(1.0, (now - startMs) / (seconds * 1000.0));
        const double f = MediaTimingFunction::easeOut().valueAt(t);
        self->applyOffset(from + (target - from) * f);
        if (t < 1.0)
            return true;
        // This is reached only when t reaches 1, so did-end-decelerating is reported only for a
        // settle that runs to the end.
        if (ScrollViewDelegate *d = self->delegate())
            d->scrollViewDidEndDecelerating(self);
        return false;
    });
}

bool ScrollView::scrollsVertically() const
{
    // An axis scrolls when the content plus its insets is larger than the bounds, or when
    // always-bounce is set for that axis.
    return m_contentSize.height() + m_inset.top + m_inset.bottom > bounds().height() || m_alwaysBounceVertical;
}

bool ScrollView::scrollsHorizontally() const
{
    return m_contentSize.width() + m_inset.left + m_inset.right > bounds().width() || m_alwaysBounceHorizontal;
}

bool ScrollView::ownsTarget(QObject *target) const
{
    auto *w = qobject_cast<QWidget *>(target);
    if (!w || !(w == this || isAncestorOf(w)))
        return false;
    // A scroll view inside this one handles its own drags.
    for (QWidget *p = w; p && p != this; p = p->parentWidget())
        if (qobject_cast<ScrollView *>(p))
            return false;
    return true;
}

void ScrollView::beginDrag(const QPointF &)
{
    m_touch = Touch::Dragging;
    m_settle.cancel();
    if (ScrollViewDelegate *d = delegate())
        d->scrollViewWillBeginDragging(this);
}

void ScrollView::dragTo(const QPointF &globalPos)
{
    // The delta is measured in global coordinates from the press, so content moving under the
    // finger does not change it. Dragging up by 50 raises the offset by 50.
    const QPointF delta = m_pressPos - globalPos;
    QPointF wanted = m_pressOffset + delta;
    const QPointF lo = minimumContentOffset(), hi = maximumContentOffset();
    // Past an end the content follows the finger at half its speed (the phone's bounce).
    auto rubber = [this](double v, double lo, double hi) {
        // With lo 0 and a wanted -40, bouncing gives -20; without bounces the offset stops at 0.
        if (v < lo)
            return m_bounces ? lo - (lo - v) * 0.5 : lo;
        if (v > hi)
            return m_bounces ? hi + (v - hi) * 0.5 : hi;
        return v;
    };
    QPointF o = m_offset;
    // An axis that cannot scroll keeps its current offset.
    if (scrollsVertically())
        o.setY(rubber(wanted.y(), lo.y(), hi.y()));
    if (scrollsHorizontally())
        o.setX(rubber(wanted.x(), lo.x(), hi.x()));
    if (o != m_offset)
        applyOffset(o);
}

void ScrollView::endDrag()
{
    m_touch = Touch::Idle;
    // The rest point is clamped into range and snapped to a page. The delegate learns whether a
    // settle will follow before that settle starts.
    const QPointF rest = restingOffsetFor(m_offset);
    const bool settles = rest != m_offset;
    if (ScrollViewDelegate *d = delegate())
        d->scrollViewDidEndDragging_willDecelerate(this, settles);
    if (settles)
        startSettle(rest, m_paging ? PageSeconds : SpringSeconds);
}

bool ScrollView::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type t = event->type();
    if (t != QEvent::MouseButtonPress && t != QEvent::MouseMove && t != QEvent::MouseButtonRelease)
        return View::eventFilter(watched, event);
    // Events pass through untouched while the synthetic release is being sent, while scrolling is
    // off, or while the view is not on screen.
    if (m_touch == Touch::CancellingPress || !m_scrollEnabled || !isVisibleOnScreen())
        return false;
    auto *me = static_cast<QMouseEvent *>(event);
    // Qt offers one event to each widget on its way up; handle it once.
    if (event == m_lastEvent && me->timestamp() == m_lastEventStamp && int(t) == m_lastEventType)
        return false;
    m_lastEvent = event;
    m_lastEventStamp = me->timestamp();
    m_lastEventType = int(t);
    if (t == QEvent::MouseButtonPress) {
        // Only left presses on this view or its descendants, outside nested scroll views, arm a
        // drag. The press is never consumed, so the child still receives it.
        if (me->button() != Qt::LeftButton || !ownsTarget(watched))
            return false;
        m_touch = Touch::Pressed;
        m_pressPos = me->globalPosition();
        m_pressOffset = m_offset;
        m_pressTarget = watched;
        m_settle.cancel(); // a touch stops a settling scroll where it is
        return false;
    }
    // Moves and releases matter only after an armed press.
    if (m_touch == Touch::Idle || !ownsTarget(watched))
        return false;
    if (t == QEvent::MouseMove) {
        if (m_touch != Touch::Dragging) {
            const QPointF d = me->globalPosition() - m_pressPos;
            const bool vertical = scrollsVertically(), horizontal = scrollsHorizontally();
            // The move must pass the threshold along a scrollable axis and be at least as large as
            // the move on the other axis. A mostly sideways swipe in a vertical list then stays
            // with the child.
            const bool moved = (vertical && std::abs(d.y()) > DragThreshold && std::abs(d.y()) >= std::abs(d.x()))
                               || (horizontal && std::abs(d.x()) > DragThreshold && std::abs(d.x()) >= std::abs(d.y()));
            if (!moved)
                return false;
            // The touch becomes a scroll: whatever it pressed is let go outside.
            if (auto *w = qobject_cast<QWidget *>(m_pressTarget); w && w != this && w != m_content) {
                QMouseEvent cancel(QEvent::MouseButtonRelease, QPointF(-10000, -10000), QPointF(-10000, -10000),
                                   Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
                // CancellingPress makes this filter let the synthetic release through untouched.
                // beginDrag then switches the state to Dragging.
                m_touch = Touch::CancellingPress;
                QApplication::sendEvent(m_pressTarget, &cancel);
            }
            beginDrag(me->globalPosition());
        }
        dragTo(me->globalPosition());
        // Once a drag has started, moves are consumed so children no longer see them.
        return true;
    }
    // Release.
    const Touch was = m_touch;
    m_touch = Touch::Idle;
    m_pressTarget = nullptr;
    if (was == Touch::Dragging) {
        endDrag();
        // A release that ends a drag is consumed. A release after a press that never dragged goes
        // through, so it acts as a normal tap.
        return true;
    }
    return false;
}

void ScrollView::mousePressEvent(QMouseEvent *e)
{
    // Accepting the view's own mouse events keeps presses on empty space from reaching its
    // parents; the scrolling itself comes from the filter.
    e->accept();
}
void ScrollView::mouseMoveEvent(QMouseEvent *e)
{
    e->accept();
}
void ScrollView::mouseReleaseEvent(QMouseEvent *e)
{
    e->accept();
}

void ScrollView::wheelEvent(QWheelEvent *e)
{
    if (!m_scrollEnabled) {
        // Ignoring the event lets the wheel reach an enclosing widget.
        e->ignore();
        return;
    }
    QPointF delta = e->pixelDelta();
    // Without pixel deltas, the angle (in eighths of a degree) becomes points: a standard 120
    // notch gives 30.
    if (delta.isNull())
        delta = QPointF(e->angleDelta()) / 8.0 * 2.0;
    const QPointF lo = minimumContentOffset(), hi = maximumContentOffset();
    // Wheel scrolling is clamped hard, with no bounce and no settle.
    const QPointF o(qBound(lo.x(), m_offset.x() - delta.x(), hi.x()), qBound(lo.y(), m_offset.y() - delta.y(), hi.y()));
    if (o != m_offset)
        setContentOffset(o);
    e->accept();
}
