/*
 * Recognises a held press: touchPressed arms a one-shot Timer, and if the finger stays within the
 * allowed movement until it fires, the gesture begins; after that each move reports Changed and
 * the release reports Ended. The Timer is made on the first press and reused for later ones.
 */
#include "platform/ui/core/LongPressGestureRecognizer.h"

#include "platform/foundation/Timer.h"

#include <QLineF>

LongPressGestureRecognizer::LongPressGestureRecognizer(Action action) : GestureRecognizer(std::move(action)) {}

LongPressGestureRecognizer::~LongPressGestureRecognizer()
{
    if (m_timer)
        m_timer->invalidate();
}

bool LongPressGestureRecognizer::touchPressed(const QPointF &windowPos)
{
    m_start = windowPos;
    m_began = false;
    if (!m_timer)
        m_timer = new Timer(this);
    // Runs once, m_duration seconds after the press, and only if the touch is still being tracked;
    // otherwise Began is never reached.
    m_timer->scheduleWithTimeInterval(m_duration, false, [this] {
        if (!m_tracking)
            return;
        m_began = true;
        setState(GestureRecognizerState::Began);
        fire();
    });
    return false;
}

bool LongPressGestureRecognizer::touchMoved(const QPointF &windowPos)
{
    if (!m_began) {
        // Before the gesture begins, drifting more than m_movement points (10 by default) from the
        // press point abandons the press for this touch.
        if (QLineF(m_start, windowPos).length() > m_movement) {
            if (m_timer)
                m_timer->invalidate();
            m_tracking = false;
        }
        return false;
    }
    setState(GestureRecognizerState::Changed);
    fire();
    return true;
}

bool LongPressGestureRecognizer::touchReleased(const QPointF &)
{
    if (m_timer)
        m_timer->invalidate();
    if (!m_began)
        return false;
    m_began = false;
    setState(GestureRecognizerState::Ended);
    fire();
    // Returning to Possible lets the next press begin the gesture again.
    setState(GestureRecognizerState::Possible);
    return cancelsTouchesInView();
}

void LongPressGestureRecognizer::reset()
{
    if (m_timer)
        m_timer->invalidate();
    m_began = false;
    GestureRecognizer::reset();
}
