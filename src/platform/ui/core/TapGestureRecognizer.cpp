/*
 * Counts releases that land within 10 points of their press and fires the action once
 * numberOfTapsRequired of them arrive in a row. A drift beyond 10 points restarts the count.
 */
#include "platform/ui/core/TapGestureRecognizer.h"

#include "platform/ui/core/View.h"

#include <QLineF>

TapGestureRecognizer::TapGestureRecognizer(Action action) : GestureRecognizer(std::move(action)) {}

// Adapts an action that takes no recognizer; an empty function is skipped.
TapGestureRecognizer::TapGestureRecognizer(std::function<void()> action)
    : GestureRecognizer([a = std::move(action)](GestureRecognizer *) {
          if (a)
              a();
      })
{
}

bool TapGestureRecognizer::touchPressed(const QPointF &windowPos)
{
    m_start = windowPos;
    return false;
}

bool TapGestureRecognizer::touchMoved(const QPointF &windowPos)
{
    if (QLineF(m_start, windowPos).length() > 10)
        m_count = 0, m_tracking = false;
    return false;
}

bool TapGestureRecognizer::touchReleased(const QPointF &windowPos)
{
    if (QLineF(m_start, windowPos).length() > 10) {
        m_count = 0;
        return false;
    }
    // With m_taps at 2, the first release makes m_count 1 and returns; the second makes it 2 and
    // fires.
    if (++m_count < m_taps)
        return false;
    m_count = 0;
    setState(GestureRecognizerState::Ended);
    fire();
    setState(GestureRecognizerState::Possible);
    // A recognised tap is not also a tap on what lies under it (the phone cancels it).
    return cancelsTouchesInView();
}
