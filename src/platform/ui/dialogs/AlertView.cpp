/*
 * Lays out and paints an alert box on top of DialogView. The constructor builds the button list
 * with the cancel title first, and setAlertViewStyle creates zero to two text fields. boxHeight,
 * boxRect, displayOrder and rectForButtonAtIndex work out every rectangle from the shared alert
 * style each time they are called, so a change to the title, message or buttons needs only a
 * relayout and a repaint. Presenting and dismissing reach this class through DialogView's report
 * hooks, which pass them to the delegate when it is set. drawRect paints from the same geometry
 * that DialogView's hit test uses.
 */
#include "platform/ui/dialogs/AlertView.h"

#include "platform/ui/core/Animations.h"
#include "platform/ui/core/Font.h"
#include "platform/ui/core/Style.h"
#include "platform/ui/navigation/Window.h"
#include "platform/ui/text/TextField.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace {

// Gives the height of text wrapped and centred in a column of the given width. The measuring box
// is 1e6 tall so it never cuts the text. An empty string takes no space, so a missing title or
// message adds nothing to the box.
double textHeight(const QString &text, const QFont &font, double width)
{
    if (text.isEmpty())
        return 0;
    return QFontMetricsF(font)
        .boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap | Qt::AlignHCenter, text)
        .height();
}
} // namespace

AlertView::AlertView(const QString &title, const QString &message, AlertViewDelegate *delegate,
                     const QString &cancelButtonTitle, const QStringList &otherButtonTitles)
    : m_title(title), m_message(message), m_delegate(delegate)
{
    // A null title means no cancel button, but an empty non-null title still makes one. With a
    // cancel button, it is index 0 and the other titles start at 1. Without one, the other titles
    // start at 0 and m_cancelIndex stays -1.
    if (!cancelButtonTitle.isNull()) {
        m_buttons.append(cancelButtonTitle);
        m_cancelIndex = 0;
    }
    m_buttons.append(otherButtonTitles);
}

AlertView::~AlertView() = default;

void AlertView::setTitle(const QString &t)
{
    m_title = t;
    // The box height depends on the title's wrapped height, so the fields are placed again before
    // the repaint.
    layoutSubviews();
    update();
}
void AlertView::setMessage(const QString &m)
{
    m_message = m;
    layoutSubviews();
    update();
}

int AlertView::addButtonWithTitle(const QString &title)
{
    m_buttons.append(title);
    layoutSubviews();
    update();
    // The new button goes at the end, so its index is the old count. Adding a third button to a
    // cancel-plus-one alert changes the layout from side by side to a column.
    return m_buttons.size() - 1;
}

int AlertView::firstOtherButtonIndex() const
{
    // With a cancel button at 0, the first other button is 1. For buttons {Cancel}, 1 is not below
    // the size of 1, so the result is -1.
    const int first = m_cancelIndex == 0 ? 1 : 0;
    return first < m_buttons.size() ? first : -1;
}

void AlertView::setAlertViewStyle(AlertViewStyle s)
{
    m_style = s;
    qDeleteAll(m_fields);
    m_fields.clear();
    // Old fields are deleted first, so a change of style never leaves stale ones. Default makes no
    // field, the login style makes two (login, then password), and any other style makes one.
    const int n = s == AlertViewStyle::Default ? 0 : s == AlertViewStyle::LoginAndPasswordInput ? 2 : 1;
    for (int i = 0; i < n; ++i) {
        auto *f = new TextField();
        f->setBorderStyle(TextBorderStyle::Line);
        f->setBackgroundColor(Style::standard().alert.fieldBackground);
        f->setFont(Font::systemFontOfSize(Style::standard().alert.fieldFontSize));
        // A field is secure for the secure style. The second field is always secure, and only the
        // login style makes a second field.
        f->setSecureTextEntry(s == AlertViewStyle::SecureTextInput || i == 1);
        addSubview(f);
        m_fields.append(f);
    }
    layoutSubviews();
}

TextField *AlertView::textFieldAtIndex(int index) const
{
    // QList::value gives a null pointer for an index outside the list, so asking for field 1 of a
    // single-input alert returns nullptr.
    return m_fields.value(index);
}

// Buttons as shown: two side by side (cancel left); otherwise a column with the cancel
// button at the bottom.
QList<int> AlertView::displayOrder() const
{
    // For example, buttons {Cancel, OK} give the order {0, 1}, and {Cancel, A, B} give {1, 2, 0}.
    // Without a cancel button the order is just the indexes in sequence.
    QList<int> order;
    for (int i = 0; i < m_buttons.size(); ++i)
        if (i != m_cancelIndex)
            order.append(i);
    if (m_cancelIndex >= 0) {
        if (m_buttons.size() == 2)
            order.prepend(m_cancelIndex);
        else
            order.append(m_cancelIndex);
    }
    return order;
}

double AlertView::boxHeight() const
{
    const AlertStyle &st = Style::standard().alert;
    // The text column is the box width less padding on both sides. drawRect uses the same width,
    // so measured and painted text agree.
    const double w = st.width - 2 * st.padding;
    // The stack from the top: padding+4 above the title, 4 between title and message, each field
    // plus a 6 gap, padding+2 before the buttons, then the button rows.
    double h = st.padding + 4;
    h += textHeight(m_title, Font::boldSystemFontOfSize(st.titleFontSize), w);
    if (!m_message.isEmpty())
        h += 4 + textHeight(m_message, Font::systemFontOfSize(st.messageFontSize), w);
    h += m_fields.size() * (st.fieldHeight + 6);
    h += st.padding + 2;
    // Exactly two buttons share one row; any other count takes one row per button. So 3 buttons
    // take three rows and none take no rows.
    const int rows = m_buttons.size() == 2 ? 1 : m_buttons.size();
    h += rows * st.buttonHeight;
    return h;
}

QRectF AlertView::boxRect() const
{
    const AlertStyle &st = Style::standard().alert;
    // The box never grows past the view height less 40. A long message is then cut by drawRect's
    // clip path while the buttons stay at the box bottom.
    const double h = qMin(boxHeight(), bounds().height() - 40);
    // Centred; raised a little while a text input waits for the keyboard.
    double y = (bounds().height() - h) / 2;
    // For a 600-high view and a 200-high box, y is 200. With fields it moves up to 120, but never
    // above 20.
    if (!m_fields.isEmpty())
        y = qMax(20.0, y - 80);
    return QRectF((bounds().width() - st.width) / 2, y, st.width, h);
}

QRectF AlertView::rectForButtonAtIndex(int index) const
{
    const AlertStyle &st = Style::standard().alert;
    const QRectF box = boxRect();
    const QList<int> order = displayOrder();
    // An index that is not shown gets an empty rect, so it gets no paint and no hits.
    const int pos = order.indexOf(index);
    if (pos < 0)
        return QRectF();
    const int rows = m_buttons.size() == 2 ? 1 : m_buttons.size();
    // Buttons fill the bottom of the box, starting rows*buttonHeight above its bottom. With two
    // buttons each takes half the width, and position 0 (cancel, when there is one) is on the
    // left.
    const double top = box.bottom() - rows * st.buttonHeight;
    if (m_buttons.size() == 2)
        return QRectF(box.left() + pos * box.width() / 2, top, box.width() / 2, st.buttonHeight);
    return QRectF(box.left(), top + pos * st.buttonHeight, box.width(), st.buttonHeight);
}

void AlertView::layoutSubviews()
{
    const AlertStyle &st = Style::standard().alert;
    const QRectF box = boxRect();
    const int rows = m_buttons.size() == 2 ? 1 : m_buttons.size();
    // Fields are stacked upward from the buttons' top: go up by the padding and the whole field
    // stack, then down 4. The last field then ends padding+2 above the buttons, which matches
    // boxHeight.
    double y = box.bottom() - rows * st.buttonHeight - st.padding - m_fields.size() * (st.fieldHeight + 6) + 4;
    for (TextField *f : m_fields) {
        f->setFrame(QRectF(box.left() + st.padding, y, box.width() - 2 * st.padding, st.fieldHeight));
        y += st.fieldHeight + 6;
    }
}

void AlertView::show()
{
    // Window::keyWindow() may be null. presentIn then schedules the alert for deletion instead of
    // showing it.
    presentIn(Window::keyWindow());
}

void AlertView::reportWillPresent()
{
    // Each report hook reaches the delegate only while m_delegate.get() returns a non-null
    // pointer; otherwise the hook does nothing.
    if (AlertViewDelegate *d = m_delegate.get())
        d->willPresentAlertView(this);
}

void AlertView::reportDidPresent()
{
    // Fields are placed again now that presentIn has given the view the window's frame. The first
    // field takes focus so typing can start at once.
    layoutSubviews();
    if (!m_fields.isEmpty())
        m_fields.first()->becomeFirstResponder();
    if (AlertViewDelegate *d = m_delegate.get())
        d->didPresentAlertView(this);
}

void AlertView::reportClicked(int buttonIndex)
{
    if (AlertViewDelegate *d = m_delegate.get())
        d->alertView_clickedButtonAtIndex(this, buttonIndex);
}

void AlertView::reportWillDismiss(int buttonIndex)
{
    if (AlertViewDelegate *d = m_delegate.get())
        d->alertView_willDismissWithButtonIndex(this, buttonIndex);
}

void AlertView::willLeaveWindow()
{
    // This runs between will-dismiss and did-dismiss, so the fields give up focus before the alert
    // leaves the window.
    for (TextField *f : m_fields)
        f->resignFirstResponder();
}

void AlertView::reportDidDismiss(int buttonIndex)
{
    if (AlertViewDelegate *d = m_delegate.get())
        d->alertView_didDismissWithButtonIndex(this, buttonIndex);
}

QList<AlertView *> AlertView::visibleAlerts()
{
    return visibleDialogs<AlertView>();
}

void AlertView::drawRect(QPainter &p, const QRectF &rect)
{
    const AlertStyle &st = Style::standard().alert;
    // Only the newest alert dims the screen, so stacked alerts do not darken it twice.
    if (const QList<AlertView *> alerts = visibleAlerts(); alerts.isEmpty() || alerts.last() == this)
        p.fillRect(rect, st.dimColor);
    const QRectF box = boxRect();
    QPainterPath path;
    path.addRoundedRect(box, st.cornerRadius, st.cornerRadius);
    p.fillPath(path, st.background);
    p.save();
    p.setClipPath(path);
    const double w = box.width() - 2 * st.padding;
    // These are the same offsets boxHeight uses (padding+4 above the title, 4 before the message),
    // so painted text lines up with the measured heights.
    double y = box.top() + st.padding + 4;
    p.setPen(st.titleColor);
    if (!m_title.isEmpty()) {
        const QFont f = Font::boldSystemFontOfSize(st.titleFontSize);
        const double h = textHeight(m_title, f, w);
        p.setFont(f);
        p.drawText(QRectF(box.left() + st.padding, y, w, h), Qt::TextWordWrap | Qt::AlignHCenter, m_title);
        y += h;
    }
    if (!m_message.isEmpty()) {
        const QFont f = Font::systemFontOfSize(st.messageFontSize);
        y += 4;
        const double h = textHeight(m_message, f, w);
        p.setFont(f);
        p.drawText(QRectF(box.left() + st.padding, y, w, h), Qt::TextWordWrap | Qt::AlignHCenter, m_message);
    }
    const QList<int> order = displayOrder();
    for (int pos = 0; pos < order.size(); ++pos) {
        const int i = order.at(pos);
        const QRectF r = rectForButtonAtIndex(i);
        // DialogView's mouse handlers set m_pressed while a button is held down.
        if (i == m_pressed)
            p.fillRect(r, st.pressedColor);
        // Each button gets a top hairline. In the two-button row, the right button (position 1)
        // also gets a hairline on its left edge as a divider.
        p.fillRect(QRectF(r.left(), r.top(), r.width(), 0.5), st.separatorColor);
        if (m_buttons.size() == 2 && pos == 1)
            p.fillRect(QRectF(r.left(), r.top(), 0.5, r.height()), st.separatorColor);
        // The cancel button is bold, as on iOS 7.
        const bool bold = i == m_cancelIndex;
        p.setFont(bold ? Font::boldSystemFontOfSize(st.buttonFontSize) : Font::systemFontOfSize(st.buttonFontSize));
        p.setPen(st.buttonColor);
        // Titles are inset 6 on each side and elided in the middle to fit the remaining width, so
        // a long title keeps its start and its end.
        p.drawText(r.adjusted(6, 0, -6, 0), Qt::AlignCenter,
                   QFontMetricsF(p.font()).elidedText(m_buttons.at(i), Qt::ElideMiddle, r.width() - 12));
    }
    p.restore();
}
