/*
 * Builds, lays out and paints the share sheet, and passes taps to its delegate. The constructor
 * lists the target titles as buttons and then the cancel title, so button index i, below the
 * target count, is target i. rectForButtonAtIndex and drawRect work out the same geometry from the
 * style: the cancel button sits on the bottom margin, and the panel (title band, then target row)
 * is stacked above it.
 */
#include "platform/services/ShareSheet.h"

#include "platform/ui/core/Font.h"
#include "platform/ui/core/Style.h"
#include "platform/ui/navigation/Window.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

ShareSheet::ShareSheet(const QString &title, ShareSheetDelegate *delegate, const QString &cancelButtonTitle,
                       const QList<ShareSheetTarget> &targets)
    : m_title(title), m_targets(targets), m_delegate(delegate)
{
    for (const ShareSheetTarget &t : targets)
        m_buttons.append(t.title);
    // An empty but non-null title still makes a cancel button; only a null title leaves
    // m_cancelIndex unset.
    if (!cancelButtonTitle.isNull()) {
        m_buttons.append(cancelButtonTitle);
        m_cancelIndex = m_buttons.size() - 1;
    }
}

ShareSheet::~ShareSheet() = default;

void ShareSheet::showInView(View *view)
{
    Window *w = view ? view->window() : nullptr;
    // Falls back to the key window when the view is null or is not in a window.
    presentIn(w ? w : Window::keyWindow());
}

double ShareSheet::panelHeight() const
{
    const ShareSheetStyle &st = Style::standard().shareSheet;
    // Each part counts only when it is present, so an untitled sheet with no targets has a panel
    // of height 0.
    return (m_title.isEmpty() ? 0 : st.titleHeight) + (m_targets.isEmpty() ? 0 : st.targetRowHeight);
}

QRectF ShareSheet::rectForButtonAtIndex(int index) const
{
    const ShareSheetStyle &st = Style::standard().shareSheet;
    if (index < 0 || index >= m_buttons.size())
        return QRectF();
    const QRectF b = bounds();
    const double x = st.margin, w = b.width() - 2 * st.margin;
    // Without a cancel button the panel drops down to the bottom margin.
    const double cancelSpace = m_cancelIndex >= 0 ? st.margin + st.buttonHeight : 0;
    if (index == m_cancelIndex)
        return QRectF(x, b.bottom() - st.margin - st.buttonHeight, w, st.buttonHeight);
    const double panelTop = b.bottom() - st.margin - cancelSpace - panelHeight();
    // qMax keeps an empty target list from dividing by zero. For example, with a width of 400 and
    // a margin of 10, w is 380, and three targets get cells 126.67 wide; index 2 starts at x =
    // 263.33.
    const double cell = w / qMax(1, int(m_targets.size()));
    return QRectF(x + index * cell, panelTop + (m_title.isEmpty() ? 0 : st.titleHeight), cell, st.targetRowHeight);
}

void ShareSheet::reportClicked(int buttonIndex)
{
    // The click is reported only while the delegate pointer is non-null.
    if (ShareSheetDelegate *d = m_delegate.get())
        d->shareSheet_clickedButtonAtIndex(this, buttonIndex);
}

QList<ShareSheet *> ShareSheet::visibleShareSheets()
{
    return visibleDialogs<ShareSheet>();
}

void ShareSheet::drawRect(QPainter &p, const QRectF &rect)
{
    const ShareSheetStyle &st = Style::standard().shareSheet;
    p.fillRect(rect, st.dimColor);
    p.setRenderHint(QPainter::Antialiasing);
    const double x = st.margin, w = rect.width() - 2 * st.margin;
    const double cancelSpace = m_cancelIndex >= 0 ? st.margin + st.buttonHeight : 0;
    // Repeats the sums in rectForButtonAtIndex, so the panel drawn here lines up with the rects
    // that taps are tested against.
    const double panelTop = rect.bottom() - st.margin - cancelSpace - panelHeight();

    QPainterPath panel;
    panel.addRoundedRect(QRectF(x, panelTop, w, panelHeight()), st.cornerRadius, st.cornerRadius);
    p.fillPath(panel, st.background);
    if (!m_title.isEmpty()) {
        p.setFont(Font::systemFontOfSize(st.titleFontSize));
        p.setPen(st.titleColor);
        p.drawText(QRectF(x + 10, panelTop, w - 20, st.titleHeight), Qt::AlignCenter, m_title);
        // A half-unit separator along the bottom of the title band.
        p.fillRect(QRectF(x, panelTop + st.titleHeight - 0.5, w, 0.5), st.separatorColor);
    }

    const QFont nameFont = Font::systemFontOfSize(st.nameFontSize);
    const QFontMetricsF metrics(nameFont);
    // Only the targets are drawn here; the cancel button is drawn apart below.
    for (int i = 0; i < m_targets.size(); ++i) {
        const QRectF r = rectForButtonAtIndex(i);
        if (i == m_pressed) {
            QPainterPath pressed;
            pressed.addRoundedRect(r.adjusted(st.pressedInset, st.pressedInset, -st.pressedInset, -st.pressedInset),
                                   st.pressedCornerRadius, st.pressedCornerRadius);
            p.fillPath(pressed, st.pressedColor);
        }
        const QRectF icon(r.center().x() - st.iconSide / 2, r.top() + st.iconTop, st.iconSide, st.iconSide);
        const Image &image = m_targets.at(i).image;
        if (!image.isNull())
            image.drawInRect(p, icon, ContentMode::ScaleAspectFit);
        p.setFont(nameFont);
        p.setPen(st.nameColor);
        // The name takes one line under the icon and is elided so it fits its cell.
        const QRectF name(r.left() + 2, icon.bottom() + st.nameGap, r.width() - 4, metrics.height() + 2);
        p.drawText(name, Qt::AlignHCenter | Qt::AlignTop,
                   metrics.elidedText(m_targets.at(i).title, Qt::ElideRight, name.width()));
    }

    if (m_cancelIndex >= 0) {
        const QRectF r = rectForButtonAtIndex(m_cancelIndex);
        QPainterPath cancel;
        cancel.addRoundedRect(r, st.cornerRadius, st.cornerRadius);
        // A pressed cancel button takes the pressed colour in place of its own background.
        p.fillPath(cancel, m_pressed == m_cancelIndex ? st.pressedColor : st.cancelBackground);
        p.setFont(Font::boldSystemFontOfSize(st.cancelFontSize));
        p.setPen(st.buttonColor);
        p.drawText(r, Qt::AlignCenter, m_buttons.at(m_cancelIndex));
    }
}
