/*
 * Builds the multi-line input on a QPlainTextEdit child that ignores the mouse until editing
 * begins, so a press reaches this view's mousePressEvent and starts editing. User edits, told
 * apart from setText by m_settingText, update the view, call the delegate and post the change
 * notification. While editing, key presses pass through eventFilter so the delegate can refuse a
 * change before the editor applies it.
 */
#include "platform/ui/text/TextView.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/core/Font.h"
#include "platform/ui/core/Style.h"
#include "platform/ui/navigation/Window.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {
// The phone's text container inset (8 above and below) and line padding (5 each side).
constexpr double InsetV = 8, InsetH = 5;
} // namespace

TextView::TextView(const QRectF &frame) : View(frame), m_edit(new QPlainTextEdit(this)), m_core(this, m_edit)
{
    setBackgroundColor(Style::standard().textView.background);
    m_edit->setProperty("verolt_own_mouse", true);
    // Set back to false only in becomeFirstResponder and to true again in resignFirstResponder.
    m_edit->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    m_edit->setFrameShape(QFrame::NoFrame);
    m_edit->setFocusPolicy(Qt::NoFocus);
    m_edit->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; border: none; }"));
    m_edit->viewport()->setAutoFillBackground(false);
    m_edit->document()->setDocumentMargin(0);
    m_edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_edit->setFont(Font::systemFontOfSize(Style::standard().textView.fontSize));
    m_edit->installEventFilter(this);
    connect(m_edit, &QPlainTextEdit::textChanged, this, [this] {
        // setPlainText emits textChanged before it returns, so m_settingText is still true for
        // code-driven changes and they report nothing.
        if (!m_settingText)
            textChangedByUser();
    });
    layoutSubviews();
}

TextView::~TextView() = default;

QString TextView::text() const
{
    return m_edit->toPlainText();
}

void TextView::setText(const QString &text)
{
    m_settingText = true;
    m_edit->setPlainText(text);
    m_settingText = false;
    update();
}

void TextView::setTextAlignment(TextAlignment a)
{
    m_alignment = a;
    QTextOption opt = m_edit->document()->defaultTextOption();
    opt.setAlignment(a == TextAlignment::Center  ? Qt::AlignHCenter
                     : a == TextAlignment::Right ? Qt::AlignRight
                                                 : Qt::AlignLeft);
    m_edit->document()->setDefaultTextOption(opt);
}

void TextView::setEditable(bool on)
{
    m_editable = on;
    m_edit->setReadOnly(!on);
    if (!on)
        resignFirstResponder();
}

void TextView::setKeyboardType(KeyboardType t)
{
    m_keyboardType = t;
}
void TextView::setReturnKeyType(ReturnKeyType t)
{
    m_returnKeyType = t;
}

QRectF TextView::textContainerRect() const
{
    // For 100×50 bounds this gives a rectangle at (5, 8) of size 90×34.
    return bounds().adjusted(InsetH, InsetV, -InsetH, -InsetV);
}

void TextView::layoutSubviews()
{
    // The editor reaches InsetV past the container, down to the view's bottom: 100×50 bounds give
    // geometry (5, 8, 90, 42).
    m_edit->setGeometry(textContainerRect().adjusted(0, 0, 0, InsetV).toRect());
}

void TextView::textChangedByUser()
{
    update();
    // The delegate may delete this view in textViewDidChange; the notification is posted only if
    // the view still exists.
    QPointer<TextView> self(this);
    if (TextViewDelegate *d = delegate())
        d->textViewDidChange(this);
    if (self)
        NotificationCenter::defaultCenter().postNotificationName(TextDidChangeNotification,
                                                                 QVariant::fromValue<QObject *>(this));
}

bool TextView::becomeFirstResponder()
{
    // A repeat call succeeds without asking the delegate again.
    if (m_core.isEditing())
        return true;
    Window *w = window();
    if (!w || !m_editable || !isVisibleOnScreen())
        return false;
    if (TextViewDelegate *d = delegate(); d && !d->textViewShouldBeginEditing(this))
        return false;
    if (!m_core.begin(w))
        return false;
    m_edit->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    // Editing starts with the caret after the last character.
    m_edit->moveCursor(QTextCursor::End);
    if (TextViewDelegate *d = delegate())
        d->textViewDidBeginEditing(this);
    return true;
}

bool TextView::resignFirstResponder()
{
    if (!m_core.isEditing())
        return true;
    // The delegate may refuse only while the view is in a window, so removal from the window
    // always ends editing.
    if (window()) {
        if (TextViewDelegate *d = delegate(); d && !d->textViewShouldEndEditing(this))
            return false;
    }
    m_core.end();
    m_edit->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    if (TextViewDelegate *d = delegate())
        d->textViewDidEndEditing(this);
    return true;
}

void TextView::mousePressEvent(QMouseEvent *e)
{
    // The press is accepted so it goes no further up the view tree.
    e->accept();
    if (!m_core.isEditing())
        becomeFirstResponder();
}

void TextView::didMoveToWindow()
{
    if (!window() && m_core.isEditing())
        resignFirstResponder();
}

bool TextView::eventFilter(QObject *watched, QEvent *event)
{
    // The delegate is asked only about key presses made while editing. Its range is the selection,
    // with positions taken from QTextCursor.
    if (watched == m_edit && event->type() == QEvent::KeyPress && m_core.isEditing()) {
        auto *k = static_cast<QKeyEvent *>(event);
        TextViewDelegate *d = delegate();
        if (!d)
            return false;
        QTextCursor c = m_edit->textCursor();
        int start = c.selectionStart();
        int length = c.selectionEnd() - c.selectionStart();
        QString replacement;
        if (k->key() == Qt::Key_Backspace) {
            // With no selection, Backspace removes the character before the caret: a caret at 4
            // asks about location 3, length 1. At 0 there is nothing to remove, so the key passes
            // unasked.
            if (length == 0) {
                if (start == 0)
                    return false;
                start -= 1;
                length = 1;
            }
        } else if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            replacement = QStringLiteral("\n");
        } else if (!k->text().isEmpty() && k->text().at(0).isPrint()) {
            replacement = k->text();
        } else {
            // Keys that insert nothing printable, such as arrows, reach the editor without asking
            // the delegate.
            return false;
        }
        // Returning true swallows the key, so the editor never applies the change.
        if (!d->textView_shouldChangeTextInRange_replacementText(this, start, length, replacement))
            return true;
    }
    return View::eventFilter(watched, event);
}
