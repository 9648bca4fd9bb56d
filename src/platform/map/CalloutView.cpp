#include "platform/map/CalloutView.h"

#include "platform/ui/Font.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr double kPadding = 10;
constexpr double kTitleSize = 14;
constexpr double kSubtitleSize = 11;
} // namespace

CalloutView::CalloutView(const QString &title, const QString &subtitle, double maxWidth)
    : View(QRectF()), m_title(title), m_subtitle(subtitle)
{
    const QFontMetricsF tm(Font::boldSystemFontOfSize(kTitleSize));
    const QFontMetricsF sm(Font::systemFontOfSize(kSubtitleSize));
    const double textMax = qMax(20.0, maxWidth - 2 * kPadding);
    m_shownTitle = tm.elidedText(title, Qt::ElideRight, textMax);
    m_shownSubtitle = subtitle.isEmpty() ? QString() : sm.elidedText(subtitle, Qt::ElideRight, textMax);
    double w = tm.horizontalAdvance(m_shownTitle);
    if (!m_shownSubtitle.isEmpty())
        w = qMax(w, sm.horizontalAdvance(m_shownSubtitle));
    const double h = 2 * 7 + tm.height() + (m_shownSubtitle.isEmpty() ? 0 : sm.height() + 2);
    setFrame(QRectF(0, 0, qMin(maxWidth, std::ceil(w) + 2 * kPadding), std::ceil(h) + TailHeight));
    // Touches on the bubble are the map's (a tap there keeps the selection).
    setUserInteractionEnabled(false);
}

void CalloutView::drawRect(QPainter &p, const QRectF &)
{
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0.5, 0.5, bounds().width() - 1, bounds().height() - TailHeight - 1);
    QPainterPath path;
    path.addRoundedRect(box, 7, 7);
    QPainterPath tail;
    const double cx = bounds().width() / 2;
    tail.moveTo(cx - TailHeight, box.bottom() - 1);
    tail.lineTo(cx, bounds().height() - 0.5);
    tail.lineTo(cx + TailHeight, box.bottom() - 1);
    tail.closeSubpath();
    path = path.united(tail);
    p.setPen(QPen(QColor(0, 0, 0, 60), 1));
    p.setBrush(Qt::white);
    p.drawPath(path);

    p.setPen(QColor(33, 33, 33));
    const QFont tf = Font::boldSystemFontOfSize(kTitleSize);
    p.setFont(tf);
    const double th = QFontMetricsF(tf).height();
    p.drawText(QRectF(kPadding, 7, box.width() - 2 * kPadding, th), Qt::AlignCenter, m_shownTitle);
    if (!m_shownSubtitle.isEmpty()) {
        const QFont sf = Font::systemFontOfSize(kSubtitleSize);
        p.setFont(sf);
        p.setPen(QColor(110, 110, 110));
        p.drawText(QRectF(kPadding, 7 + th + 2, box.width() - 2 * kPadding, QFontMetricsF(sf).height()),
                   Qt::AlignCenter, m_shownSubtitle);
    }
}
