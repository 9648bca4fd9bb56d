#include "platform/services/ShareSheet.h"

#include "platform/ui/Font.h"
#include "platform/ui/Style.h"
#include "platform/ui/Window.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr double kTitleHeight = 40;
constexpr double kTargetRowHeight = 96;
constexpr double kIconSide = 54;
constexpr double kIconTop = 10;
constexpr double kNameFontSize = 13;
} // namespace

ShareSheet::ShareSheet(const QString &title, ShareSheetDelegate *delegate, const QString &cancelButtonTitle,
                       const QList<ShareSheetTarget> &targets)
    : m_title(title), m_targets(targets), m_delegate(delegate)
{
    for (const ShareSheetTarget &t : targets)
        m_buttons.append(t.title);
    if (!cancelButtonTitle.isNull()) {
        m_buttons.append(cancelButtonTitle);
        m_cancelIndex = m_buttons.size() - 1;
    }
}

ShareSheet::~ShareSheet() = default;

void ShareSheet::showInView(View *view)
{
    Window *w = view ? view->window() : nullptr;
    presentIn(w ? w : Window::keyWindow());
}

double ShareSheet::panelHeight() const
{
    return (m_title.isEmpty() ? 0 : kTitleHeight) + (m_targets.isEmpty() ? 0 : kTargetRowHeight);
}

QRectF ShareSheet::rectForButtonAtIndex(int index) const
{
    const DialogStyle &st = Style::standard().dialog;
    if (index < 0 || index >= m_buttons.size())
        return QRectF();
    const QRectF b = bounds();
    const double x = st.sheetMargin, w = b.width() - 2 * st.sheetMargin;
    const double cancelSpace = m_cancelIndex >= 0 ? st.sheetMargin + st.buttonHeight : 0;
    if (index == m_cancelIndex)
        return QRectF(x, b.bottom() - st.sheetMargin - st.buttonHeight, w, st.buttonHeight);
    const double panelTop = b.bottom() - st.sheetMargin - cancelSpace - panelHeight();
    const double cell = w / qMax(1, int(m_targets.size()));
    return QRectF(x + index * cell, panelTop + (m_title.isEmpty() ? 0 : kTitleHeight), cell, kTargetRowHeight);
}

void ShareSheet::reportClicked(int buttonIndex)
{
    if (ShareSheetDelegate *d = m_delegate.get())
        d->shareSheet_clickedButtonAtIndex(this, buttonIndex);
}

QList<ShareSheet *> ShareSheet::visibleShareSheets()
{
    return visibleDialogs<ShareSheet>();
}

void ShareSheet::drawRect(QPainter &p, const QRectF &rect)
{
    const DialogStyle &st = Style::standard().dialog;
    p.fillRect(rect, st.dimColor);
    p.setRenderHint(QPainter::Antialiasing);
    const double x = st.sheetMargin, w = rect.width() - 2 * st.sheetMargin;
    const double cancelSpace = m_cancelIndex >= 0 ? st.sheetMargin + st.buttonHeight : 0;
    const double panelTop = rect.bottom() - st.sheetMargin - cancelSpace - panelHeight();

    QPainterPath panel;
    panel.addRoundedRect(QRectF(x, panelTop, w, panelHeight()), st.sheetCornerRadius, st.sheetCornerRadius);
    p.fillPath(panel, st.alertBackground);
    if (!m_title.isEmpty()) {
        p.setFont(Font::systemFontOfSize(st.sheetTitleFontSize + 2));
        p.setPen(QColor(0x55, 0x55, 0x55));
        p.drawText(QRectF(x + 10, panelTop, w - 20, kTitleHeight), Qt::AlignCenter, m_title);
        p.fillRect(QRectF(x, panelTop + kTitleHeight - 0.5, w, 0.5), st.separatorColor);
    }

    const QFont nameFont = Font::systemFontOfSize(kNameFontSize);
    const QFontMetricsF metrics(nameFont);
    for (int i = 0; i < m_targets.size(); ++i) {
        const QRectF r = rectForButtonAtIndex(i);
        if (i == m_pressed) {
            QPainterPath pressed;
            pressed.addRoundedRect(r.adjusted(4, 4, -4, -4), 6, 6);
            p.fillPath(pressed, st.pressedColor);
        }
        const QRectF icon(r.center().x() - kIconSide / 2, r.top() + kIconTop, kIconSide, kIconSide);
        const Image &image = m_targets.at(i).image;
        if (!image.isNull())
            image.drawInRect(p, icon, ContentMode::ScaleAspectFit);
        p.setFont(nameFont);
        p.setPen(QColor(0x33, 0x33, 0x33));
        const QRectF name(r.left() + 2, icon.bottom() + 6, r.width() - 4, metrics.height() + 2);
        p.drawText(name, Qt::AlignHCenter | Qt::AlignTop, metrics.elidedText(m_targets.at(i).title, Qt::ElideRight, name.width()));
    }

    if (m_cancelIndex >= 0) {
        const QRectF r = rectForButtonAtIndex(m_cancelIndex);
        QPainterPath cancel;
        cancel.addRoundedRect(r, st.sheetCornerRadius, st.sheetCornerRadius);
        p.fillPath(cancel, m_pressed == m_cancelIndex ? st.pressedColor : QColor(Qt::white));
        p.setFont(Font::boldSystemFontOfSize(st.buttonFontSize + 2));
        p.setPen(st.buttonColor);
        p.drawText(r, Qt::AlignCenter, m_buttons.at(m_cancelIndex));
    }
}
