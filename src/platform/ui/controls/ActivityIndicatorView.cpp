/*
 * Drives and draws the spinner. A repeating Timer moves a step counter round 0 to 11 and asks for
 * a repaint, and drawRect draws twelve spokes: the one at the current step is brightest and the
 * ones behind it fade. The style sets the size and the default colour from Style. A later setColor
 * holds until the style is set again, which resets it. startAnimating and stopAnimating ignore
 * repeated calls, and hidesWhenStopped decides whether a stopped spinner shows.
 */
#include "platform/ui/controls/ActivityIndicatorView.h"

#include "platform/foundation/Timer.h"
#include "platform/ui/core/Style.h"

#include <QPainter>
#include <QtMath>

namespace {
QSizeF sizeFor(ActivityIndicatorViewStyle s)
{
    const ActivityIndicatorStyle &st = Style::standard().activityIndicator;
    const double side = s == ActivityIndicatorViewStyle::WhiteLarge ? st.largeSide : st.side;
    return QSizeF(side, side);
}
QColor colorFor(ActivityIndicatorViewStyle s)
{
    const ActivityIndicatorStyle &st = Style::standard().activityIndicator;
    return s == ActivityIndicatorViewStyle::Gray ? st.grayColor : st.whiteColor;
}
} // namespace

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorViewStyle style)
    : View(QRectF(QPointF(0, 0), sizeFor(style))), m_style(style), m_color(colorFor(style))
{
    setUserInteractionEnabled(false);
    // It starts stopped, and hidesWhenStopped defaults to true, so it starts hidden.
    setHidden(true);
}

ActivityIndicatorView::~ActivityIndicatorView()
{
    // Stops the repeating callback, which captures this, before the view goes away.
    if (m_timer)
        m_timer->invalidate();
}

void ActivityIndicatorView::setActivityIndicatorViewStyle(ActivityIndicatorViewStyle s)
{
    m_style = s;
    m_color = colorFor(s);
    // Keeps the origin and takes the new style's square side.
    setFrame(QRectF(frame().topLeft(), sizeFor(s)));
    update();
}

void ActivityIndicatorView::setColor(const QColor &c)
{
    m_color = c;
    update();
}

void ActivityIndicatorView::setHidesWhenStopped(bool on)
{
    m_hidesWhenStopped = on;
    // Only a stopped spinner changes visibility here; a running one keeps showing, and
    // stopAnimating applies the flag later.
    if (!m_animating)
        setHidden(on);
}

void ActivityIndicatorView::startAnimating()
{
    if (m_animating)
        return;
    m_animating = true;
    setHidden(false);
    if (!m_timer)
        m_timer = new Timer(this);
    // Twelve ticks of 1/12 s give one full turn per second.
    m_timer->scheduleWithTimeInterval(1.0 / 12.0, true, [this] {
        m_step = (m_step + 1) % 12;
        update();
    });
    update();
}

void ActivityIndicatorView::stopAnimating()
{
    if (!m_animating)
        return;
    m_animating = false;
    if (m_timer)
        m_timer->invalidate();
    if (m_hidesWhenStopped)
        setHidden(true);
    update();
}

void ActivityIndicatorView::drawRect(QPainter &p, const QRectF &rect)
{
    const double side = qMin(rect.width(), rect.height());
    const QPointF c = rect.center();
    const double outer = side / 2, inner = outer * 0.45;
    const double width = qMax(1.5, side / 12.0);
    for (int i = 0; i < 12; ++i) {
        // How many steps spoke i trails the current one. With m_step 2, spoke 2 has age 0 and full
        // alpha, while spoke 3 has age 11 and keeps about 0.22 of the alpha (1 - 11/12 * 0.85).
        const int age = (m_step - i + 12) % 12;
        QColor col = m_color;
        col.setAlphaF(m_color.alphaF() * (1.0 - age / 12.0 * 0.85));
        p.setPen(QPen(col, width, Qt::SolidLine, Qt::RoundCap));
        // Spoke 0 points straight up, and each next spoke is 30 degrees further clockwise, since y
        // grows downward.
        const double a = i * M_PI / 6.0 - M_PI / 2;
        // The outer end is pulled in by half the pen width so the round cap stays inside the
        // rectangle. For side 20: width 1.67, inner radius 4.5, outer radius 10.
        p.drawLine(c + QPointF(std::cos(a) * inner, std::sin(a) * inner),
                   c + QPointF(std::cos(a) * (outer - width / 2), std::sin(a) * (outer - width / 2)));
    }
}
