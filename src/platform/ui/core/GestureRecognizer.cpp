/*
 * Base of the gesture recognisers. Once attached, it filters every mouse event in the application,
 * maps presses, moves and releases on its view's tree into window coordinates, and hands them to
 * the subclass hooks. A hook's answer decides whether the event is swallowed. m_tracking follows
 * one touch at a time from press to release, and reset returns it and the state to Possible.
 */
#include "platform/ui/core/GestureRecognizer.h"

#include "platform/ui/core/View.h"
#include "platform/ui/core/ViewInternals.h"
#include "platform/ui/core/WindowHost.h"

#include <QApplication>
#include <QMouseEvent>

GestureRecognizer::GestureRecognizer(Action action) : m_action(std::move(action)) {}

GestureRecognizer::~GestureRecognizer()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

void GestureRecognizer::attach(View *view)
{
    m_view = view;
    // Filtering on the application lets the recogniser see events meant for descendant widgets
    // before they do.
    qApp->installEventFilter(this);
}

void GestureRecognizer::detach()
{
    qApp->removeEventFilter(this);
    reset();
    m_view = nullptr;
}

void GestureRecognizer::setEnabled(bool on)
{
    m_enabled = on;
    if (!on)
        reset();
}

QPointF GestureRecognizer::locationInView(const View *view) const
{
    if (!view)
        return m_location;
    // Window coordinates less the view's origin in the window: a touch at (50, 60) on a view
    // placed at (20, 40) gives (30, 20).
    return m_location - view->convertPoint_toView(QPointF(0, 0), nullptr);
}

void GestureRecognizer::reset()
{
    m_tracking = false;
    m_state = GestureRecognizerState::Possible;
}

void GestureRecognizer::setState(GestureRecognizerState s)
{
    m_state = s;
}

void GestureRecognizer::fire()
{
    QPointer<GestureRecognizer> self(this);
    if (m_action)
        m_action(this);
    Q_UNUSED(self);
}

bool GestureRecognizer::acceptsTarget(QObject *target) const
{
    auto *w = qobject_cast<QWidget *>(target);
    // The target must be the view or inside it. Walking up from the target, any View that
    // keepsOwnTouches claims the press for itself.
    if (!m_view || !w || !(w == m_view || m_view->isAncestorOf(w)))
        return false;
    // Controls keep their own touches, as buttons do on the phone.
    for (QWidget *p = w; p && p != m_view; p = p->parentWidget())
        if (auto *v = qobject_cast<View *>(p); v && v->keepsOwnTouches())
            return false;
    return true;
}

bool GestureRecognizer::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type t = event->type();
    if (t != QEvent::MouseButtonPress && t != QEvent::MouseMove && t != QEvent::MouseButtonRelease)
        return false;
    if (!m_enabled || !m_view || !m_view->isVisibleOnScreen() || !ViewInternals::takesTouches(m_view))
        return false;
    auto *me = static_cast<QMouseEvent *>(event);
    WindowHost *host = m_view->windowHost();
    if (!host)
        return false;
    // Positions are mapped from the global position, so moves delivered to different child widgets
    // all land in the same window coordinates.
    const QPointF winPos = host->hostView()->mapFromGlobal(me->globalPosition());
    if (t == QEvent::MouseButtonPress) {
        // A second press during a touch, a button other than the left one, or a press on a control
        // passes through untouched.
        if (m_tracking || me->button() != Qt::LeftButton || !acceptsTarget(watched))
            return false;
        m_tracking = true;
        m_location = winPos;
        return touchPressed(winPos);
    }
    if (!m_tracking)
        return false;
    auto *w = qobject_cast<QWidget *>(watched);
    // Moves and the release are taken from the view's tree or from an ancestor of the view, which
    // may be the widget that received them.
    if (!w || !(w == m_view || m_view->isAncestorOf(w) || w->isAncestorOf(m_view)))
        return false;
    m_location = winPos;
    if (t == QEvent::MouseMove)
        return touchMoved(winPos);
    // Cleared before the hook so that the synthetic release sent below re-enters this filter,
    // stops at the tracking check and reaches its target.
    m_tracking = false;
    const bool eat = touchReleased(winPos);
    if (eat) {
        // What else followed this touch (a scroll view, a table row, a control) hears it
        // end far outside, as a cancelled touch: nothing stays pressed and nothing taps.
        QMouseEvent cancel(QEvent::MouseButtonRelease, QPointF(-10000, -10000), QPointF(-10000, -10000), Qt::LeftButton,
                           Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(watched, &cancel);
    }
    return eat;
}
