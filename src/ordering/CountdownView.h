// The turning ring of the dispatch countdown with the seconds left in its middle. The
// count goes on below zero until its owner stops the timer; every change made through
// setCTimerInteger() is announced, the owner decides what a given second means.
#pragma once

#include "platform/ui/core/View.h"

#include <QPointer>

class ImageView;
class Label;
#include "platform/foundation/Timer.h"

class CountdownView : public View
{
    Q_OBJECT
public:
    CountdownView(const QRectF &frame, qint64 countdownNumber);
    ~CountdownView() override;

    Timer *cCountTimer() const { return m_cCountTimer; }
    qint64 cTimerInteger() const { return m_cTimerInteger; }
    void setCTimerInteger(qint64 value);
    Label *cTimeLabel() const { return m_cTimeLabel; }
    ImageView *ringView() const { return m_ring; }

    void handleCountDownTimer();
    // Stops the count; the ring keeps turning until its own animation ends.
    void stopTimer();
    void endAnimation() {}

signals:
    void cTimerIntegerChanged(qint64 newValue);

private:
    static QString secondsText(qint64 value);

    QPointer<Timer> m_cCountTimer;
    qint64 m_cTimerInteger = 0;
    Label *m_cTimeLabel = nullptr;
    ImageView *m_ring = nullptr;
};
