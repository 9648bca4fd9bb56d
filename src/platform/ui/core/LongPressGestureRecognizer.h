// A long press: a press held still for minimumPressDuration (0.5 s; timed on the
// foundation's Timer) begins it, and the release ends it; the action runs for each
// state change (Began, Changed, Ended), as on the phone.
#pragma once

#include "platform/ui/core/GestureRecognizer.h"

class Timer;

class LongPressGestureRecognizer : public GestureRecognizer
{
    Q_OBJECT
public:
    explicit LongPressGestureRecognizer(Action action);
    ~LongPressGestureRecognizer() override;

    double minimumPressDuration() const { return m_duration; }
    void setMinimumPressDuration(double seconds) { m_duration = seconds; }
    double allowableMovement() const { return m_movement; }
    void setAllowableMovement(double points) { m_movement = points; }

protected:
    bool touchPressed(const QPointF &windowPos) override;
    bool touchMoved(const QPointF &windowPos) override;
    bool touchReleased(const QPointF &windowPos) override;
    void reset() override;

private:
    double m_duration = 0.5;
    double m_movement = 10;
    QPointF m_start;
    bool m_began = false;
    Timer *m_timer = nullptr;
};
