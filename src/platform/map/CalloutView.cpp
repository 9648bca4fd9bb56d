/*
 * Sizes and paints the title bubble. The constructor elides the title and subtitle once to fit the
 * given width and sets the frame from the measured text plus the tail. drawRect then strokes a
 * rounded box joined to a downward tail and draws the stored text. Both read the same standard
 * style, so the sizes measured at construction match what is painted.
 */
#include "platform/map/CalloutView.h"

#include "platform/map/MapStyle.h"
#include "platform/ui/core/Font.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace {
// Every size, colour and font size here comes from the one shared standard style.
const MapCalloutStyle &calloutStyle()
{
    return MapStyle::standard().callout;
}
} // namespace

CalloutView::CalloutView(const QString &title, const QString &subtitle, double maxWidth)
    : View(QRectF()), m_title(title), m_subtitle(subtitle)
{
    const MapCalloutStyle &s = calloutStyle();
    const QFontMetricsF tm(Font::boldSystemFontOfSize(s.titleSize));
    const QFontMetricsF sm(Font::systemFontOfSize(s.subtitleSize));
    // Room for text inside the padding, never below 20 points, so a very narrow maxWidth still
    // elides to some text.
    const double textMax = qMax(20.0, maxWidth - 2 * s.padding);
    m_shownTitle = tm.elidedText(title, Qt::ElideRight, textMax);
    // An empty subtitle stays empty, so it adds no line to the height below.
    m_shownSubtitle = subtitle.isEmpty() ? QString() : sm.elidedText(subtitle, Qt::ElideRight, textMax);
    double w = tm.horizontalAdvance(m_shownTitle);
    if (!m_shownSubtitle.isEmpty())
        w = qMax(w, sm.horizontalAdvance(m_shownSubtitle));
    // Height: 7 points above the title, the title line, and for a subtitle a 2-point gap and its
    // line. For example, title height 17 and subtitle height 13 give 14 + 17 + 13 + 2 = 46, and
    // the frame is 46 + 8 = 54 points tall.
    const double h = 2 * 7 + tm.height() + (m_shownSubtitle.isEmpty() ? 0 : sm.height() + 2);
    // Width is the wider text plus padding on both sides, never more than maxWidth; TailHeight is
    // added below the box.
    setFrame(QRectF(0, 0, qMin(maxWidth, std::ceil(w) + 2 * s.padding), std::ceil(h) + TailHeight));
    // Touches on the bubble are the map's (a tap there keeps the selection).
    setUserInteractionEnabled(false);
}

void CalloutView::drawRect(QPainter &p, const QRectF &)
{
    const MapCalloutStyle &s = calloutStyle();
    p.setRenderHint(QPainter::Antialiasing);
    // The half-point inset puts the 1-point border on whole pixels; the box ends TailHeight above
    // the bottom, leaving that band for the tail.
    const QRectF box(0.5, 0.5, bounds().width() - 1, bounds().height() - TailHeight - 1);
    QPainterPath path;
    path.addRoundedRect(box, s.cornerRadius, s.cornerRadius);
    QPainterPath tail;
    const double cx = bounds().width() / 2;
    // The tail starts one point inside the box, so the union leaves no border line between box and
    // tail. Its base is 2 × TailHeight wide, and its tip is the bottom centre that tailTip()
    // reports.
    tail.moveTo(cx - TailHeight, box.bottom() - 1);
    tail.lineTo(cx, bounds().height() - 0.5);
    tail.lineTo(cx + TailHeight, box.bottom() - 1);
    tail.closeSubpath();
    // United, box and tail are stroked as one outline.
    path = path.united(tail);
    p.setPen(QPen(s.border, 1));
    p.setBrush(s.background);
    p.drawPath(path);

    p.setPen(s.title);
    const QFont tf = Font::boldSystemFontOfSize(s.titleSize);
    p.setFont(tf);
    const double th = QFontMetricsF(tf).height();
    // The title goes at the same 7-point top that the constructor counted in the height.
    p.drawText(QRectF(s.padding, 7, box.width() - 2 * s.padding, th), Qt::AlignCenter, m_shownTitle);
    if (!m_shownSubtitle.isEmpty()) {
        const QFont sf = Font::systemFontOfSize(s.subtitleSize);
        p.setFont(sf);
        p.setPen(s.subtitle);
        // The subtitle sits under the title with the same 2-point gap counted in the constructor.
        p.drawText(QRectF(s.padding, 7 + th + 2, box.width() - 2 * s.padding, QFontMetricsF(sf).height()),
                   Qt::AlignCenter, m_shownSubtitle);
    }
}
