/*
 * Splits one string into two styled runs, shrinks both fonts by one factor when the line is wider
 * than the view, and draws the runs side by side on a shared baseline. setText and layoutSubviews
 * both refit the fonts, so the drawn size follows a new text and a new width. drawRect only reads
 * the fitted fonts.
 */
#include "service/InvitationCodeLabel.h"

#include <QFontMetricsF>
#include <QPainter>

InvitationCodeLabel::InvitationCodeLabel(const QRectF &frame) : View(frame)
{
    setUserInteractionEnabled(false);
}

void InvitationCodeLabel::setText(const QString &text, int leadLength, const Run &leadLook, const Run &restLook)
{
    m_lead = leadLook;
    // left and mid cut at the same index, so the two runs always join back into the whole text; a
    // leadLength past the end puts everything in the lead and leaves the rest empty.
    m_lead.text = text.left(leadLength);
    m_rest = restLook;
    m_rest.text = text.mid(leadLength);
    fitFonts();
    setNeedsDisplay();
}

void InvitationCodeLabel::layoutSubviews()
{
    View::layoutSubviews();
    // A new width can change whether the line fits, so the fonts are fitted again here.
    fitFonts();
}

void InvitationCodeLabel::fitFonts()
{
    // A long code shrinks the line to fit rather than losing its end (to half size at most).
    m_leadShown = m_lead.font;
    // Each fit starts again from the runs' own fonts, so repeated layouts never shrink an already
    // shrunk font.
    m_restShown = m_rest.font;
    const double width = bounds().width();
    const double natural = QFontMetricsF(m_leadShown).horizontalAdvance(m_lead.text)
                           + QFontMetricsF(m_restShown).horizontalAdvance(m_rest.text);
    if (natural > width && natural > 0 && width > 0) {
        // With width 120 and natural 150 the scale is 0.8: an 18 px code becomes 14 px and a 15 px
        // lead 12 px. At natural 300 the scale stops at 0.5, and drawRect's eliding cuts what
        // still does not fit.
        const double scale = qMax(0.5, width / natural);
        m_leadShown.setPixelSize(qMax(1, int(m_leadShown.pixelSize() * scale)));
        m_restShown.setPixelSize(qMax(1, int(m_restShown.pixelSize() * scale)));
    }
}

void InvitationCodeLabel::drawRect(QPainter &p, const QRectF &rect)
{
    // Both runs stand on one baseline, centred on the line as a label centres its text.
    const QFontMetricsF leadMetrics(m_leadShown), restMetrics(m_restShown);
    const double ascent = qMax(leadMetrics.ascent(), restMetrics.ascent());
    const double descent = qMax(leadMetrics.descent(), restMetrics.descent());
    // Centres the block of the tallest ascent plus the deepest descent: height 30, ascent 14,
    // descent 4 gives a baseline at top + 6 + 14 = 20.
    const double baseline = rect.top() + (rect.height() - ascent - descent) / 2 + ascent;
    const double leadWidth = leadMetrics.horizontalAdvance(m_lead.text);

    p.setFont(m_leadShown);
    p.setPen(m_lead.color);
    p.drawText(QPointF(rect.left(), baseline), m_lead.text);
    p.setFont(m_restShown);
    p.setPen(m_rest.color);
    // Only the second run is elided, within the width the lead leaves; the lead is always drawn
    // whole.
    const double restSpace = rect.width() - leadWidth;
    p.drawText(QPointF(rect.left() + leadWidth, baseline),
               restMetrics.elidedText(m_rest.text, Qt::ElideRight, restSpace));
}
