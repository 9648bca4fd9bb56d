// The base of the touch controls (button, segmented control, text field): enabled,
// selected and highlighted states, and actions per control event. An action gets the
// control that sent it, the way the phone's target-action does.
#pragma once

#include "platform/ui/core/View.h"

#include <functional>

class Control : public View
{
    Q_OBJECT
public:
    using Action = std::function<void(Control *sender)>;

    bool keepsOwnTouches() const override { return true; }

    explicit Control(const QRectF &frame = QRectF());
    ~Control() override;

    // The action runs for every event in events; actions run in the order added.
    void addAction(ControlEvents events, Action action);
    void addAction(ControlEvents events, std::function<void()> action);
    void removeAllActions();
    // Runs the actions for one event (what a touch does; also for a test's sake).
    void sendActionsForControlEvents(ControlEvents events);

    bool isEnabled() const { return !m_state.testFlag(ControlState::Disabled); }
    void setEnabled(bool on) { setState(ControlState::Disabled, !on); }
    bool isSelected() const { return m_state.testFlag(ControlState::Selected); }
    void setSelected(bool on) { setState(ControlState::Selected, on); }
    bool isHighlighted() const { return m_state.testFlag(ControlState::Highlighted); }
    void setHighlighted(bool on) { setState(ControlState::Highlighted, on); }
    ControlStates state() const { return m_state; }

protected:
    bool allowsOverflow() const override { return false; }
    // The touch machine: press highlights, release inside sends touch-up-inside.
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    // Runs once for every change of state, with the state the control left.
    virtual void stateChanged(ControlStates previous);
    // Where a touch still counts as inside (the phone allows some slack).
    virtual bool touchIsInside(const QPointF &p) const;

private:
    struct Entry
    {
        ControlEvents events;
        Action action;
    };
    void setState(ControlState flag, bool on);
    QList<Entry> m_actions;
    ControlStates m_state = ControlState::Normal;
    bool m_tracking = false; // a press that began on this control is still down
};
