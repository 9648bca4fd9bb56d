/*
 * Lays out, draws and reports an action sheet. The constructor orders the titles as destructive,
 * then the others, then cancel, and addButtonWithTitle keeps cancel last by moving its index.
 * sheetHeight and rectForButtonAtIndex share one layout measured up from the view's bottom: a
 * rounded group holding the title and main buttons, a margin, the cancel button, then a bottom
 * margin. drawRect paints from those same rectangles. The show methods choose a window for
 * presentIn, and the report methods pass each event to the delegate while it still exists.
 */
#include "platform/ui/dialogs/ActionSheet.h"

#include "platform/ui/core/Font.h"
#include "platform/ui/core/Style.h"
#include "platform/ui/navigation/Window.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

ActionSheet::ActionSheet(const QString &title, ActionSheetDelegate *delegate, const QString &cancelButtonTitle,
                         const QString &destructiveButtonTitle, const QStringList &otherButtonTitles)
    : m_title(title), m_delegate(delegate)
{
    // A null title leaves the destructive index at -1, but an empty, non-null title still makes a
    // button.
    if (!destructiveButtonTitle.isNull()) {
        m_buttons.append(destructiveButtonTitle);
        m_destructiveIndex = 0;
    }
    m_buttons.append(otherButtonTitles);
    // Cancel goes in last, so its index is always the final one.
    if (!cancelButtonTitle.isNull()) {
        m_buttons.append(cancelButtonTitle);
        m_cancelIndex = m_buttons.size() - 1;
    }
}

ActionSheet::~ActionSheet() = default;

int ActionSheet::addButtonWithTitle(const QString &title)
{
    // Example: with [Delete, A, Cancel] and cancel at 2, adding B gives [Delete, A, B, Cancel] and
    // returns 2, and cancel moves to 3.
    if (m_cancelIndex >= 0) {
        m_buttons.insert(m_cancelIndex, title);
        return m_cancelIndex++;
    }
    m_buttons.append(title);
    return m_buttons.size() - 1;
}

int ActionSheet::firstOtherButtonIndex() const
{
    // Example: [Delete, Cancel] gives first = 1, which is the cancel index, so the result is -1.
    const int first = m_destructiveIndex == 0 ? 1 : 0;
    return first < m_buttons.size() && first != m_cancelIndex ? first : -1;
}

double ActionSheet::sheetHeight() const
{
    const ActionSheetStyle &st = Style::standard().actionSheet;
    // Here main counts every button except cancel, and the leading margin is the gap under the
    // group. With a cancel button, a second margin under it reaches the bottom edge.
    const int main = m_buttons.size() - (m_cancelIndex >= 0 ? 1 : 0);
    double h = st.margin + main * st.buttonHeight + (m_title.isEmpty() ? 0 : st.titleHeight);
    if (m_cancelIndex >= 0)
        h += st.margin + st.buttonHeight;
    return h;
}

QRectF ActionSheet::rectForButtonAtIndex(int index) const
{
    const ActionSheetStyle &st = Style::standard().actionSheet;
    if (index < 0 || index >= m_buttons.size())
        return QRectF();
    const QRectF b = bounds();
    const double x = st.margin, w = b.width() - 2 * st.margin;
    if (index == m_cancelIndex)
        return QRectF(x, b.bottom() - st.margin - st.buttonHeight, w, st.buttonHeight);
    // The group's top is bottom minus sheetHeight. Main buttons sit below the title, each at its
    // own index, because the destructive and other buttons come first.
    const double top = b.bottom() - sheetHeight() + (m_title.isEmpty() ? 0 : st.titleHeight);
    return QRectF(x, top + index * st.buttonHeight, w, st.buttonHeight);
}

void ActionSheet::showOn(View *host)
{
    // Without a host, or when the host is in no window, the sheet goes to the key window.
    Window *w = host ? host->window() : nullptr;
    presentIn(w ? w : Window::keyWindow());
}

void ActionSheet::showInView(View *view)
{
    showOn(view);
}
void ActionSheet::showFromTabBar(View *tabBar)
{
    showOn(tabBar);
}
void ActionSheet::showInWindow()
{
    showOn(nullptr);
}

void ActionSheet::reportWillPresent()
{
    // Once a QObject delegate is destroyed, WeakDelegate yields nullptr and nothing is called.
    if (ActionSheetDelegate *d = m_delegate.get())
        d->willPresentActionSheet(this);
}

void ActionSheet::reportClicked(int buttonIndex)
{
    if (ActionSheetDelegate *d = m_delegate.get())
        d->actionSheet_clickedButtonAtIndex(this, buttonIndex);
}

void ActionSheet::reportWillDismiss(int buttonIndex)
{
    if (ActionSheetDelegate *d = m_delegate.get())
        d->actionSheet_willDismissWithButtonIndex(this, buttonIndex);
}

void ActionSheet::reportDidDismiss(int buttonIndex)
{
    if (ActionSheetDelegate *d = m_delegate.get())
        d->actionSheet_didDismissWithButtonIndex(this, buttonIndex);
}

QList<ActionSheet *> ActionSheet::visibleActionSheets()
{
    return visibleDialogs<ActionSheet>();
}

void ActionSheet::drawRect(QPainter &p, const QRectF &rect)
{
    const ActionSheetStyle &st = Style::standard().actionSheet;
    // The dimming covers the whole view, and the sheet is drawn over it.
    p.fillRect(rect, st.dimColor);
    const int mainCount = m_buttons.size() - (m_cancelIndex >= 0 ? 1 : 0);
    const double x = st.margin, w = rect.width() - 2 * st.margin;
    const double groupTop = rect.bottom() - sheetHeight();
    const double groupHeight = (m_title.isEmpty() ? 0 : st.titleHeight) + mainCount * st.buttonHeight;
    if (groupHeight > 0) {
        QPainterPath group;
        group.addRoundedRect(QRectF(x, groupTop, w, groupHeight), st.cornerRadius, st.cornerRadius);
        p.fillPath(group, st.background);
    }
    if (!m_title.isEmpty()) {
        p.setFont(Font::systemFontOfSize(st.titleFontSize));
        p.setPen(st.titleColor);
        p.drawText(QRectF(x + 10, groupTop, w - 20, st.titleHeight), Qt::AlignCenter | Qt::TextWordWrap, m_title);
    }
    for (int i = 0; i < m_buttons.size(); ++i) {
        const QRectF r = rectForButtonAtIndex(i);
        if (i == m_cancelIndex) {
            QPainterPath cp;
            cp.addRoundedRect(r, st.cornerRadius, st.cornerRadius);
            p.fillPath(cp, i == m_pressed ? st.pressedColor : st.cancelBackground);
        } else {
            if (i == m_pressed)
                p.fillRect(r, st.pressedColor);
            // A hairline separates each main button from what lies above it, except the top button
            // when there is no title.
            if (i > 0 || !m_title.isEmpty())
                p.fillRect(QRectF(r.left(), r.top(), r.width(), 0.5), st.separatorColor);
        }
        p.setFont(i == m_cancelIndex ? Font::boldSystemFontOfSize(st.buttonFontSize)
                                     : Font::systemFontOfSize(st.buttonFontSize));
        p.setPen(i == m_destructiveIndex ? st.destructiveColor : st.buttonColor);
        // The 8-point insets on each side match the 16 points taken from the eliding width.
        p.drawText(r.adjusted(8, 0, -8, 0), Qt::AlignCenter,
                   QFontMetricsF(p.font()).elidedText(m_buttons.at(i), Qt::ElideMiddle, r.width() - 16));
    }
}
