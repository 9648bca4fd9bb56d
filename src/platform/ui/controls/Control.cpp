/*
 * Implements touch tracking and action dispatch for controls. A left press on an enabled control
 * starts tracking and highlights it; moves keep the highlight only while the touch stays within
 * the slack; release clears it and sends TouchUpInside or TouchUpOutside. State flags change only
 * through setState, which calls stateChanged once per real change so subclasses can redraw.
 * Actions run in the order added, from a copy of the list.
 */
#include "platform/ui/controls/Control.h"

#include <QMouseEvent>

Control::Control(const QRectF &frame) : View(frame) {}
Control::~Control() = default;

void Control::addAction(ControlEvents events, Action action)
{
    // An empty std::function is dropped, so dispatch never calls an empty target.
    if (action)
        m_actions.append({events, std::move(action)});
}

void Control::addAction(ControlEvents events, std::function<void()> action)
{
    // The no-argument form is wrapped into an Action that ignores the sender.
    if (action)
        m_actions.append({events, [a = std::move(action)](Control *) { a(); }});
}

void Control::removeAllActions()
{
    m_actions.clear();
}

void Control::sendActionsForControlEvents(ControlEvents events)
{
    // Watches for the control being destroyed by one of its own actions; once it is, the rest of
    // the copied list is not run.
    QPointer<Control> self(this);
    const QList<Entry> actions = m_actions; // an action may remove or delete the control
    for (const Entry &e : actions) {
        if (!self)
            return;
        // An entry runs if any of its events overlaps the sent ones.
        if (e.events & events)
            e.action(this);
    }
}

void Control::setState(ControlState flag, bool on)
{
    const ControlStates previous = m_state;
    m_state.setFlag(flag, on);
    // Setting a flag to the value it already has calls nothing, so stateChanged sees only real
    // transitions.
    if (m_state != previous)
        stateChanged(previous);
}

void Control::stateChanged(ControlStates)
{
    setNeedsDisplay();
}

bool Control::touchIsInside(const QPointF &p) const
{
    // The phone keeps a touch "inside" up to about 70 points beyond the edges.
    return bounds().adjusted(-70, -70, 70, 70).contains(p);
}

void Control::mousePressEvent(QMouseEvent *e)
{
    if (!isEnabled() || e->button() != Qt::LeftButton) {
        e->accept(); // a disabled control still swallows the touch, as on the phone
        return;
    }
    // Only a press accepted here sets tracking, so moves and releases after a press on a disabled
    // control, or with another button, are ignored.
    m_tracking = true;
    setHighlighted(true);
    sendActionsForControlEvents(ControlEvent::TouchDown);
    e->accept();
}

void Control::mouseMoveEvent(QMouseEvent *e)
{
    if (m_tracking)
        setHighlighted(touchIsInside(e->position()));
    e->accept();
}

void Control::mouseReleaseEvent(QMouseEvent *e)
{
    if (!m_tracking) {
        e->accept();
        return;
    }
    m_tracking = false;
    QPointer<Control> self(this);
    setHighlighted(false);
    // Inside is judged at the release point with the same slack as moves, so a touch dragged out
    // and back in still counts as inside.
    const bool inside = touchIsInside(e->position());
    e->accept();
    sendActionsForControlEvents(inside ? ControlEvent::TouchUpInside : ControlEvent::TouchUpOutside);
}
