// The base of the touch controls (button, segmented control, text field): enabled,
// selected and highlighted states, and actions per control event. An action gets the
// control that sent it, the way the phone's target-action does.
#pragma once

#include "platform/ui/View.h"

#include <functional>

class Control : public View
{
    Q_OBJECT
public:
    using Action = std::function<void(Control *sender)>;

    explicit Control(const QRectF &frame = QRectF());
    ~Control() override;

    // The action runs for every event in events; actions run in the order added.
    void addAction(ControlEvents events, Action action);
    void addAction(ControlEvents events, std::function<void()> action);
    void removeAllActions();
    // Runs the actions for one event (what a touch does; also for a test's sake).
    void sendActionsForControlEvents(ControlEvents events);

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool on);
    bool isSelected() const { return m_selected; }
    void setSelected(bool on);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool on);
    ControlStates state() const;

protected:
    bool allowsOverflow() const override { return false; }
    // The touch machine: press highlights, release inside sends touch-up-inside.
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    virtual void stateChanged() { setNeedsDisplay(); }
    // Where a touch still counts as inside (the phone allows some slack).
    virtual bool touchIsInside(const QPointF &p) const;

private:
    struct Entry { ControlEvents events; Action action; };
    QList<Entry> m_actions;
    bool m_enabled = true;
    bool m_selected = false;
    bool m_highlighted = false;
    bool m_tracking = false;
};
