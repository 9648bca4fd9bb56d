/*
 * Implements the phone-style view on a QWidget. Each view keeps a logical frame, alpha and
 * rotation, plus shown copies of them that animations move. Setters called inside an animation
 * block only note the change, and the block animates it later; outside a block they apply at once
 * and cancel any running animation on that property. The widget covers the shown frame plus any
 * overflow from children that stick out. A mask then keeps touches to the view and its children.
 * Subviews are QWidget children, redirected through subviewContainer, and interaction, overflow
 * and window changes all propagate through that tree.
 */
#include "platform/ui/core/View.h"

#include "platform/ui/core/AnimationRecording.h"
#include "platform/ui/core/Animations.h"
#include "platform/ui/core/Animator.h"
#include "platform/ui/core/GestureRecognizer.h"
#include "platform/ui/core/ViewInternals.h"
#include "platform/ui/core/WindowHost.h"

#include <QGraphicsEffect>
#include <QtMath>

#include <utility>

namespace {

// The animation block being recorded, if any: inside one a change is only noted, and
// the block animates it when it ends.
Animations::Recording *recordingBlock()
{
    // A recording counts only while animations are enabled; with them off, every setter applies
    // its value directly.
    Animations::Recording *rec = Animations::currentRecording();
    return rec && Animations::areAnimationsEnabled() ? rec : nullptr;
}

// Notes an alpha or rotation change in the block; false outside one.
bool recordValueChange(View *view, AnimatedProperty property, double from, double to)
{
    Animations::Recording *rec = recordingBlock();
    if (!rec)
        return false;
    // The from value is the shown one, so a block started during a running animation begins from
    // what is on screen.
    Animations::Recording::Change c;
    c.view = view;
    c.property = property;
    c.from = from;
    c.to = to;
    rec->changes.append(c);
    return true;
}

// A value set outright stops the animation running on it.
void cancelAnimation(View *view, AnimatedProperty property)
{
    // The handle is taken out of the view's slot before cancel runs, so the slot is already empty
    // whatever cancel does.
    if (std::shared_ptr<AnimationHandle> running =
            std::exchange(ViewInternals::runningAnimation(view, property), nullptr))
        running->cancel();
}

QRect toPixels(const QRectF &r)
{
    // Example: QRectF(0.4, 10.6, 99.5, -3) becomes QRect(0, 11, 100, 0); a negative size is
    // clamped to 0.
    return QRect(qRound(r.x()), qRound(r.y()), qMax(0, qRound(r.width())), qMax(0, qRound(r.height())));
}

} // namespace

View::View(const QRectF &frame)
    : QWidget(nullptr), m_frame(frame), m_layer(std::make_unique<Layer>(this)), m_shownFrame(frame)
{
    setAttribute(Qt::WA_NoSystemBackground, true);
    setFocusPolicy(Qt::NoFocus);
    // The first placement ignores parent and overflow; applyGeometry corrects it once the view is
    // added.
    QWidget::setGeometry(toPixels(frame));
}

View::~View()
{
    // The effect reads the layer, which goes before QWidget's own destructor runs.
    if (graphicsEffect())
        setGraphicsEffect(nullptr);
    // The recognizers are the view's children (see addGestureRecognizer), so deleting them here
    // puts them out before the rest of the view is torn down.
    qDeleteAll(m_recognizers);
    m_recognizers.clear();
}

void View::setFrame(const QRectF &frame)
{
    // Inside a block, m_frame takes the target at once while the shown frame waits for the
    // animation. A resize only schedules a layout instead of running one now.
    if (Animations::Recording *rec = recordingBlock()) {
        Animations::Recording::Change c;
        c.view = this;
        c.property = AnimatedProperty::Frame;
        c.fromFrame = m_shownFrame;
        c.toFrame = frame;
        rec->changes.append(c);
        const bool resized = frame.size() != m_frame.size();
        m_frame = frame;
        if (resized)
            setNeedsLayout();
        return;
    }
    cancelAnimation(this, AnimatedProperty::Frame);
    const bool resized = frame.size() != m_frame.size();
    m_frame = frame;
    m_shownFrame = frame;
    applyGeometry();
    // A pure move skips layoutSubviews; only a size change lays out, synchronously.
    if (resized) {
        layoutSubviews();
        update();
    }
}

void View::applyGeometry()
{
    // The widget holds the view's rectangle and whatever of its children sticks out.
    const View *parentView = qobject_cast<const View *>(parentWidget());
    const QPointF parentOrigin = parentView ? parentView->widgetOrigin() : QPointF();
    // Example: a shown frame of 100 x 40 with overflow left 5 and right 10 gives a widget 115
    // wide. The position is rebased from the parent's widget origin to this view's own.
    const QRectF r(parentOrigin + m_shownFrame.topLeft() - widgetOrigin(),
                   QSizeF(m_shownFrame.width() + m_overflow.left() + m_overflow.right(),
                          m_shownFrame.height() + m_overflow.top() + m_overflow.bottom()));
    QWidget::setGeometry(toPixels(r));
    // Moving or resizing changes what sticks out of the parent, so the parent recomputes its
    // overflow.
    if (auto *sup = qobject_cast<View *>(parentWidget()))
        sup->updateOverflow();
}

QRectF View::extentInParent() const
{
    return m_shownFrame.adjusted(-m_overflow.left(), -m_overflow.top(), m_overflow.right(), m_overflow.bottom());
}

void View::updateOverflow()
{
    // applyGeometry on this view and its children calls back here, and this flag stops the
    // recursion.
    if (m_updatingOverflow)
        return;
    QMarginsF ov;
    // Overflow stays zero for a view that does not allow it, clips, or is a top-level window.
    if (allowsOverflow() && !clipsToBounds() && !isWindow()) {
        const QSizeF size = m_shownFrame.size();
        for (QObject *o : children()) {
            auto *v = qobject_cast<View *>(o);
            if (!v || v->m_hidden || v->isWindowType())
                continue;
            const QRectF e = v->extentInParent();
            // An empty child with no children of its own cannot stick out, so it is skipped.
            if (e.isEmpty() && !v->children().size())
                continue;
            // Example: with a size of 100 x 50 and a child extent of (-10, 0, 30 x 60), left
            // becomes 10 and bottom becomes 10; right stays 0, because qMax keeps it from going
            // negative.
            ov.setLeft(qMax(ov.left(), -e.left()));
            ov.setTop(qMax(ov.top(), -e.top()));
            ov.setRight(qMax(ov.right(), e.right() - size.width()));
            ov.setBottom(qMax(ov.bottom(), e.bottom() - size.height()));
        }
    }
    auto *sup = qobject_cast<View *>(parentWidget());
    if (ov != m_overflow) {
        m_updatingOverflow = true;
        m_overflow = ov;
        applyGeometry();
        // Children are re-placed because the widget origin they are measured from has moved.
        for (QObject *o : children())
            if (auto *v = qobject_cast<View *>(o))
                v->applyGeometry();
        m_updatingOverflow = false;
    }
    // Only the view and its children take touches; the rest lets them through.
    if (m_overflow.isNull()) {
        // A mask kept for masksToBounds with a corner radius stays; any other leftover mask is
        // cleared.
        if (!(m_layer->masksToBounds() && m_layer->cornerRadius() > 0) && !mask().isEmpty())
            clearMask();
    } else {
        // The own frame, plus each visible child's widget area or that child's own mask; the
        // transparent gaps between them pass touches through.
        QRegion region(toPixels(QRectF(widgetOrigin(), m_shownFrame.size())));
        for (QObject *o : children())
            if (auto *v = qobject_cast<View *>(o); v && !v->m_hidden)
                region += v->mask().isEmpty() ? QRegion(v->geometry()) : v->mask().translated(v->pos());
        setMask(region);
    }
    // A view that sticks out can make its parent stick out too, so the recomputation climbs the
    // chain.
    if (sup && ov != QMarginsF())
        sup->updateOverflow();
}

QPointF View::pointFromGlobal(const QPointF &global) const
{
    // mapFromGlobal gives widget coordinates, and subtracting widgetOrigin turns them into the
    // view's own frame coordinates.
    return mapFromGlobal(global) - widgetOrigin();
}

void View::setCenter(const QPointF &c)
{
    // Uses the logical frame, so a centre set inside a block moves the pending target.
    QRectF f = m_frame;
    f.moveCenter(c);
    setFrame(f);
}

void View::setTransformRotation(double radians)
{
    if (recordValueChange(this, AnimatedProperty::Rotation, m_shownRotation, radians)) {
        m_rotation = radians;
        return;
    }
    cancelAnimation(this, AnimatedProperty::Rotation);
    m_rotation = radians;
    m_shownRotation = radians;
    updateEffect();
    update();
}

QSizeF View::sizeThatFits(const QSizeF &size) const
{
    // The default ignores the given size and keeps the current one.
    return m_frame.size();
}

void View::sizeToFit()
{
    const QSizeF s = sizeThatFits(QSizeF(0, 0));
    setFrame(QRectF(m_frame.topLeft(), s));
}

QPointF View::convertPoint_toView(const QPointF &p, const View *other) const
{
    // Through the window, content views of scroll views included; rotations are ignored
    // as no screen converts through one.
    auto originInWindow = [](const QWidget *w) {
        QPointF o;
        // Views add their shown frames, so a point taken mid-animation matches the screen; plain
        // widgets add their pos().
        for (; w && !w->isWindow(); w = w->parentWidget()) {
            if (auto *v = qobject_cast<const View *>(w))
                o += ViewInternals::shownFrame(v).topLeft();
            else
                o += QPointF(w->pos());
        }
        return o;
    };
    // Example: a view at (10, 20) inside a parent at (0, 64) maps the point (5, 5) to (15, 89) in
    // the window; with no other view, window coordinates are returned.
    const QPointF inWindow = p + originInWindow(this);
    if (!other)
        return inWindow;
    return inWindow - originInWindow(other);
}

// ---- hierarchy ----

void View::addSubview(View *view)
{
    insertSubview_atIndex(view, -1);
}

void View::insertSubview_atIndex(View *view, int index)
{
    if (!view || view == this)
        return;
    // When the container is another view, such as a scroll view's content view, the insertion is
    // redone there.
    View *host = subviewContainer();
    if (host != this) {
        host->insertSubview_atIndex(view, index);
        return;
    }
    if (View *old = view->superview(); old && old != this)
        old->willRemoveSubview(view);
    // In Qt, reparenting hides the widget; it is shown again below unless the view is hidden.
    view->setParent(this);
    view->applyGeometry();
    // After removing the view, indices count only its siblings, and stackUnder places it just
    // below the sibling at index.
    QList<View *> subs = subviews(); // now includes view at the end
    subs.removeAll(view);
    if (index < 0 || index >= subs.size()) {
        view->raise();
    } else {
        view->stackUnder(subs.at(index));
    }
    if (!view->m_hidden)
        view->QWidget::show();
    // The new subview takes on its parent's effective interaction state.
    view->applyInteraction(m_effectiveInteraction);
    view->notifyWindowChange();
}

void View::insertSubview_belowSubview(View *view, View *sibling)
{
    const int i = subviews().indexOf(sibling);
    insertSubview_atIndex(view, i < 0 ? -1 : i);
}

void View::insertSubview_aboveSubview(View *view, View *sibling)
{
    // The view is removed from the list first, so i + 1 lands just above the sibling even when the
    // view is already among the siblings.
    QList<View *> subs = subviews();
    subs.removeAll(view);
    const int i = subs.indexOf(sibling);
    insertSubview_atIndex(view, i < 0 ? -1 : i + 1);
}

void View::removeFromSuperview()
{
    View *sup = superview();
    if (!sup && !parentWidget())
        return;
    if (sup)
        sup->willRemoveSubview(this);
    auto *oldParent = qobject_cast<View *>(parentWidget());
    // Hidden before unparenting, so the view never shows as a top-level window.
    QWidget::hide();
    setParent(nullptr);
    if (oldParent)
        oldParent->updateOverflow();
    notifyWindowChange();
}

void View::willRemoveSubview(View *subview) {}

void View::bringSubviewToFront(View *view)
{
    if (view && view->superview() == subviewContainer())
        view->raise();
}

void View::sendSubviewToBack(View *view)
{
    if (view && view->superview() == subviewContainer())
        view->lower();
}

View *View::superview() const
{
    // A scroll view's content view is an implementation detail: its children report
    // the scroll view as their superview.
    QWidget *p = parentWidget();
    while (p) {
        if (auto *v = qobject_cast<View *>(p)) {
            // A view with this property is a content view; its parent is reported instead.
            if (v->property("verolt_content_of").isValid())
                return qobject_cast<View *>(v->parentWidget());
            return v;
        }
        p = p->parentWidget();
    }
    return nullptr;
}

QList<View *> View::subviews() const
{
    QList<View *> out;
    const View *host = subviewContainerConst();
    for (QObject *o : host->children())
        if (auto *v = qobject_cast<View *>(o))
            if (!v->isWindowType() && !v->property("verolt_private").toBool())
                out.append(v);
    return out;
}

bool View::isDescendantOfView(const View *view) const
{
    for (const QWidget *w = this; w; w = w->parentWidget())
        if (w == view)
            return true;
    return false;
}

WindowHost *View::windowHost() const
{
    for (const QWidget *w = this; w; w = w->parentWidget())
        if (auto *host = dynamic_cast<WindowHost *>(const_cast<QWidget *>(w)))
            return host;
    return nullptr;
}

Window *View::window() const
{
    WindowHost *host = windowHost();
    return host ? host->hostedWindow() : nullptr;
}

View *View::viewWithTag(int tag) const
{
    // The view itself is checked first, then a depth-first search over every View child; the first
    // match wins.
    if (m_tag == tag)
        return const_cast<View *>(this);
    for (QObject *o : children()) {
        if (auto *v = qobject_cast<View *>(o))
            if (View *found = v->viewWithTag(tag))
                return found;
    }
    return nullptr;
}

// ---- appearance ----

void View::setBackgroundColor(const QColor &c)
{
    m_backgroundColor = c;
    update();
}

void View::setAlpha(double a)
{
    // Example: 1.3 becomes 1 and -0.2 becomes 0.
    a = qBound(0.0, a, 1.0);
    if (recordValueChange(this, AnimatedProperty::Alpha, m_shownAlpha, a)) {
        m_alpha = a;
        return;
    }
    cancelAnimation(this, AnimatedProperty::Alpha);
    m_alpha = a;
    m_shownAlpha = a;
    updateEffect();
    View *sup = superview();
    // Alpha feeds the effective interaction: below 0.01 the view and its subtree ignore touches.
    applyInteraction(sup ? sup->m_effectiveInteraction : true);
    update();
}

void View::setHidden(bool hidden)
{
    m_hidden = hidden;
    if (hidden)
        QWidget::hide();
    else if (parentWidget() || isWindow())
        QWidget::show();
    if (auto *sup = qobject_cast<View *>(parentWidget()))
        sup->updateOverflow();
}

bool View::clipsToBounds() const
{
    return m_clips || m_layer->masksToBounds();
}

void View::setClipsToBounds(bool on)
{
    m_clips = on;
    updateOverflow();
    update();
}

void View::setContentMode(ContentMode m)
{
    m_contentMode = m;
    update();
}

void View::setNeedsDisplay()
{
    update();
}

void View::setNeedsLayout()
{
    // Calls made before the event loop runs collapse into one queued layout pass.
    if (m_needsLayout)
        return;
    m_needsLayout = true;
    QMetaObject::invokeMethod(
        this, [this] { layoutIfNeeded(); }, Qt::QueuedConnection);
}

void View::layoutIfNeeded()
{
    if (!m_needsLayout)
        return;
    m_needsLayout = false;
    layoutSubviews();
}

void View::layoutSubviews() {}
void View::didMoveToWindow() {}

// ---- touches ----

void View::setUserInteractionEnabled(bool on)
{
    m_userInteraction = on;
    View *sup = superview();
    applyInteraction(sup ? sup->m_effectiveInteraction : true);
}

void View::applyInteraction(bool parentEnabled)
{
    // Enabled only when the parent is enabled, the view's own flag is on, and alpha is at least
    // 0.01.
    m_effectiveInteraction = parentEnabled && m_userInteraction && m_alpha >= 0.01;
    setAttribute(Qt::WA_TransparentForMouseEvents, !m_effectiveInteraction);
    for (QObject *o : children()) {
        if (auto *v = qobject_cast<View *>(o))
            v->applyInteraction(m_effectiveInteraction);
        else if (auto *w = qobject_cast<QWidget *>(o); w && !w->property("verolt_own_mouse").toBool())
            w->setAttribute(Qt::WA_TransparentForMouseEvents, !m_effectiveInteraction);
    }
}

void View::addGestureRecognizer(GestureRecognizer *recognizer)
{
    if (!recognizer || m_recognizers.contains(recognizer))
        return;
    // A recognizer already on another view is moved here.
    if (recognizer->view())
        recognizer->view()->removeGestureRecognizer(recognizer);
    m_recognizers.append(recognizer);
    // Parenting to the view makes the view's destructor delete the recognizer.
    recognizer->setParent(this);
    recognizer->attach(this);
}

void View::removeGestureRecognizer(GestureRecognizer *recognizer)
{
    if (!m_recognizers.removeAll(recognizer))
        return;
    recognizer->detach();
    // After removal the recognizer belongs to no view; the caller owns it.
    recognizer->setParent(nullptr);
}

QList<GestureRecognizer *> View::gestureRecognizers() const
{
    return m_recognizers;
}

bool View::endEditing(bool force)
{
    WindowHost *w = windowHost();
    if (!w)
        return false;
    View *fr = w->firstResponder();
    if (!fr || !fr->isDescendantOfView(this))
        return false;
    // With force set, the result is true even if the responder refuses to resign.
    return fr->resignFirstResponder() || force;
}

bool View::isVisibleOnScreen() const
{
    for (const View *v = this; v; v = v->superview()) {
        // Any hidden or nearly transparent view on the way up hides this one. At the window host,
        // the widget's own visibility decides; with no host, the view is not visible.
        if (v->m_hidden || v->m_alpha < 0.01)
            return false;
        if (dynamic_cast<const WindowHost *>(v))
            return v->isVisible();
    }
    return false;
}

void View::notifyWindowChange()
{
    WindowHost *w = windowHost();
    // didMoveToWindow runs only when the host actually changes; the recursion covers the whole
    // subtree.
    if (w != m_lastWindow) {
        m_lastWindow = w;
        didMoveToWindow();
    }
    for (QObject *o : children())
        if (auto *v = qobject_cast<View *>(o))
            v->notifyWindowChange();
}

// ---- what animations change ----

void ViewInternals::setShownFrame(View *v, const QRectF &f)
{
    // Animations move only the shown frame; m_frame keeps the target. A size change lays out at
    // once, so the content follows each step of the animation.
    const bool resized = f.size() != v->m_shownFrame.size();
    v->m_shownFrame = f;
    v->applyGeometry();
    if (resized)
        v->layoutSubviews();
}

void ViewInternals::setShownAlpha(View *v, double a)
{
    v->m_shownAlpha = a;
    v->updateEffect();
    v->update();
}

void ViewInternals::setShownRotation(View *v, double r)
{
    v->m_shownRotation = r;
    v->updateEffect();
    v->update();
}
