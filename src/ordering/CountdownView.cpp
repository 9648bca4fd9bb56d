/*
 * Shows a countdown: a ring image spins while a repeating one-second timer lowers the counter and
 * the centred label shows the new value. Each tick goes through setCTimerInteger, whose signal
 * lets the owner decide what that second means. The timer runs until stopTimer is called, which
 * the destructor also does.
 */
#include "ordering/CountdownView.h"

#include "platform/foundation/Timer.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/core/BasicAnimation.h"
#include "platform/ui/core/Font.h"
#include "platform/ui/core/Image.h"
#include "platform/ui/core/Layer.h"

#include <numbers>

CountdownView::CountdownView(const QRectF &frame, qint64 countdownNumber) : View(frame)
{
    const double w = frame.width();
    const double h = frame.height();
    setBackgroundColor(Qt::transparent);

    m_cCountTimer = new Timer(this);
    m_cTimerInteger = countdownNumber;
    // The first tick comes one second after construction, so the starting value is shown but never
    // announced; the first signal carries countdownNumber minus one.
    m_cCountTimer->scheduleWithTimeInterval(1.0, true, [this] { handleCountDownTimer(); });

    m_ring = new ImageView(QRectF(50, 5, w - 110, h - 10));
    m_ring->setImage(Image::imageNamed(QStringLiteral("time_border.png")));
    auto *body = new ImageView(QRectF(16.5, 16.5, 77, 77));
    body->setImage(Image::imageNamed(QStringLiteral("time_body.png")));
    m_ring->addSubview(body);
    addSubview(m_ring);

    BasicAnimation turn = BasicAnimation::animationWithKeyPath(QStringLiteral("transform.rotation.z"));
    turn.toValue = float(2 * std::numbers::pi);
    turn.duration = 1.0;
    // Each turn takes one second and repeats 120 times, so the ring spins for about two minutes
    // whether or not the timer has been stopped.
    turn.repeatCount = 120;
    m_ring->layer()->addAnimation_forKey(turn, QStringLiteral("rotation"));

    m_cTimeLabel = new Label(QRectF(55, 10, w - 120, h - 20));
    m_cTimeLabel->setTextColor(Qt::blue);
    m_cTimeLabel->setFont(Font::boldSystemFontOfSize(60));
    m_cTimeLabel->setTextAlignment(TextAlignment::Center);
    m_cTimeLabel->setText(secondsText(countdownNumber));
    addSubview(m_cTimeLabel);
}

CountdownView::~CountdownView()
{
    stopTimer();
}

void CountdownView::setCTimerInteger(qint64 value)
{
    m_cTimerInteger = value;
    emit cTimerIntegerChanged(value);
}

void CountdownView::handleCountDownTimer()
{
    setCTimerInteger(m_cTimerInteger - 1);
    // The observer may have stopped the count or closed the screen meanwhile; the
    // label still shows the second that was reached.
    m_cTimeLabel->setText(secondsText(m_cTimerInteger));
}

void CountdownView::stopTimer()
{
    if (m_cCountTimer)
        m_cCountTimer->invalidate();
}

QString CountdownView::secondsText(qint64 value)
{
    // Values below zero, which the count reaches after its owner's limit, show as "0": -3 gives
    // "0", and 7 gives "7".
    return value < 0 ? QStringLiteral("0") : QString::number(value);
}
