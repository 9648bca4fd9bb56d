// A tap: press and release on the view (within 10 points of each other), a number of
// times in a row (numberOfTapsRequired, 1 by default).
#pragma once

#include "platform/ui/core/GestureRecognizer.h"

class TapGestureRecognizer : public GestureRecognizer
{
    Q_OBJECT
public:
    explicit TapGestureRecognizer(Action action);
    explicit TapGestureRecognizer(std::function<void()> action);

    int numberOfTapsRequired() const { return m_taps; }
    void setNumberOfTapsRequired(int n) { m_taps = n; }

protected:
    bool touchPressed(const QPointF &windowPos) override;
    bool touchMoved(const QPointF &windowPos) override;
    bool touchReleased(const QPointF &windowPos) override;

private:
    int m_taps = 1;
    int m_count = 0;
    QPointF m_start;
};
