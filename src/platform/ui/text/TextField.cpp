/*
 * A single-line text control that draws its own border, placeholder and clear button, while a
 * borderless, unfocusable QLineEdit child holds the text and caret. Touches come to the field
 * itself: a press on the clear button clears the text, and a press elsewhere begins editing
 * through becomeFirstResponder and moves the caret. m_core begins and ends editing, between the
 * delegate's should and did calls and the control events. Key presses reach the line edit only
 * through eventFilter, which drops them outside editing and otherwise asks the delegate to approve
 * the range they would change. layoutSubviews recomputes the line edit's box whenever the left
 * view, clear button or border changes.
 */
#include "platform/ui/text/TextField.h"

#include "platform/ui/core/Font.h"
#include "platform/ui/core/Style.h"
#include "platform/ui/navigation/Window.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
// This is the side of the round clear button in points; layoutSubviews also uses it to reserve
// room on the right.
constexpr double ClearSide = 19;
}

TextField::TextField(const QRectF &frame) : Control(frame), m_edit(new QLineEdit(this)), m_core(this, m_edit)
{
    m_edit->setProperty("verolt_own_mouse", true);
    // The field keeps the touches itself; the line edit only holds the text and the caret.
    m_edit->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    m_edit->setFrame(false);
    // Qt focus never starts editing; only becomeFirstResponder does, through m_core.
    m_edit->setFocusPolicy(Qt::NoFocus);
    m_edit->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0px; }"));
    m_edit->setFont(Font::systemFontOfSize(Style::standard().textField.fontSize));
    m_edit->installEventFilter(this);
    // textEdited fires only for user edits, not for setText, so text set in code sends no
    // EditingChanged.
    connect(m_edit, &QLineEdit::textEdited, this, [this](const QString &) {
        update();
        sendActionsForControlEvents(ControlEvent::EditingChanged);
    });
    // Return goes through handleReturn so the delegate can keep EditingDidEndOnExit from being
    // sent.
    connect(m_edit, &QLineEdit::returnPressed, this, [this] { handleReturn(); });
    setTextColor(Style::standard().textField.textColor);
    layoutSubviews();
}

TextField::~TextField() = default;

QString TextField::text() const
{
    return m_edit->text();
}

void TextField::setText(const QString &text)
{
    m_edit->setText(text);
    update();
}

void TextField::setPlaceholder(const QString &p)
{
    m_placeholder = p;
    update();
}

void TextField::setTextAlignment(TextAlignment a)
{
    m_alignment = a;
    // Anything other than Center or Right aligns left. drawRect maps the placeholder the same way,
    // so the two line up.
    m_edit->setAlignment(a == TextAlignment::Center  ? Qt::AlignCenter
                         : a == TextAlignment::Right ? (Qt::AlignRight | Qt::AlignVCenter)
                                                     : (Qt::AlignLeft | Qt::AlignVCenter));
    update();
}

void TextField::setBorderStyle(TextBorderStyle s)
{
    m_borderStyle = s;
    // A rounded field gets the default fill only when no background colour has been set (an
    // invalid colour means unset).
    if (s == TextBorderStyle::RoundedRect && !backgroundColor().isValid())
        setBackgroundColor(Style::standard().textField.background);
    layoutSubviews();
    update();
}

void TextField::setSecureTextEntry(bool on)
{
    m_secure = on;
    m_edit->setEchoMode(on ? QLineEdit::Password : QLineEdit::Normal);
}

void TextField::setKeyboardType(KeyboardType t)
{
    m_keyboardType = t;
    Qt::InputMethodHints h = Qt::ImhNone;
    // The number and decimal pads both map to digits-only, the phone pad to dialable characters,
    // and every other type to no hint.
    if (t == KeyboardType::NumberPad || t == KeyboardType::DecimalPad)
        h = Qt::ImhDigitsOnly;
    else if (t == KeyboardType::PhonePad)
        h = Qt::ImhDialableCharactersOnly;
    m_edit->setInputMethodHints(h);
}

void TextField::setReturnKeyType(ReturnKeyType t)
{
    m_returnKeyType = t;
}
void TextField::setClearButtonMode(TextFieldViewMode m)
{
    m_clearButtonMode = m;
    layoutSubviews();
    update();
}

void TextField::setLeftView(View *v)
{
    if (m_leftView)
        m_leftView->deleteLater();
    m_leftView = v;
    if (v)
        addSubview(v);
    layoutSubviews();
}

void TextField::setLeftViewMode(TextFieldViewMode m)
{
    m_leftViewMode = m;
    layoutSubviews();
}

bool TextField::isClearButtonShown() const
{
    // An empty field never shows the clear button, whatever the mode.
    if (m_edit->text().isEmpty())
        return false;
    switch (m_clearButtonMode) {
    case TextFieldViewMode::Never: return false;
    case TextFieldViewMode::Always: return true;
    case TextFieldViewMode::WhileEditing: return isEditing();
    case TextFieldViewMode::UnlessEditing: return !isEditing();
    }
    return false;
}

QRectF TextField::clearButtonRect() const
{
    const QRectF b = bounds();
    // For example, 200 x 30 bounds give x = 200 - 19 - 6 = 175 and y = 15 - 9.5 = 5.5, a 19 x 19
    // button 6 points from the right edge.
    return QRectF(b.right() - ClearSide - 6, b.center().y() - ClearSide / 2, ClearSide, ClearSide);
}

void TextField::layoutSubviews()
{
    const QRectF b = bounds();
    // Any border style but None insets the text 7 points on each side.
    double left = m_borderStyle == TextBorderStyle::None ? 0 : 7;
    double right = m_borderStyle == TextBorderStyle::None ? 0 : 7;
    const bool leftShown = m_leftView
                           && (m_leftViewMode == TextFieldViewMode::Always
                               || (m_leftViewMode == TextFieldViewMode::WhileEditing && isEditing())
                               || (m_leftViewMode == TextFieldViewMode::UnlessEditing && !isEditing()));
    if (m_leftView) {
        m_leftView->setHidden(!leftShown);
        if (leftShown) {
            QRectF f = m_leftView->frame();
            f.moveTopLeft(QPointF(0, (b.height() - f.height()) / 2));
            m_leftView->setFrame(f);
            // A shown left view replaces the left inset with its own width and sits flush at x 0,
            // centred vertically; a 26-wide glass starts the text at 26.
            left = f.width();
        }
    }
    // Any mode but Never reserves 29 points on the right, even while the button is hidden, so the
    // text does not shift when the button appears.
    if (m_clearButtonMode != TextFieldViewMode::Never)
        right = ClearSide + 10;
    // For example, with width 304, left 26 and right 29, the line edit is 249 wide; qMax keeps it
    // from going negative.
    m_edit->setGeometry(QRectF(left, 0, qMax(0.0, b.width() - left - right), b.height()).toRect());
}

bool TextField::becomeFirstResponder()
{
    // A field that is already editing succeeds again without repeating the delegate calls or
    // events.
    if (isEditing())
        return true;
    Window *w = window();
    // A field outside a window or not visible on screen cannot take the keyboard.
    if (!w || !isVisibleOnScreen())
        return false;
    if (TextFieldDelegate *d = delegate(); d && !d->textFieldShouldBeginEditing(this))
        return false;
    if (!m_core.begin(w))
        return false;
    // The left view and clear button depend on isEditing, so layout and paint are redone once
    // editing has begun.
    layoutSubviews();
    update();
    // The delegate may delete the field. The guard keeps the control event from being sent through
    // a freed object.
    QPointer<TextField> self(this);
    if (TextFieldDelegate *d = delegate())
        d->textFieldDidBeginEditing(this);
    if (self)
        sendActionsForControlEvents(ControlEvent::EditingDidBegin);
    return true;
}

bool TextField::resignFirstResponder()
{
    if (!isEditing())
        return true;
    // m_ending is set only by didMoveToWindow. In that case the delegate is not asked and cannot
    // refuse.
    if (!m_ending) {
        if (TextFieldDelegate *d = delegate(); d && !d->textFieldShouldEndEditing(this))
            return false;
    }
    // Editing ends before the layout, the repaint and the delegate's did call, so all of them see
    // the field as no longer editing.
    m_core.end();
    layoutSubviews();
    update();
    QPointer<TextField> self(this);
    if (TextFieldDelegate *d = delegate())
        d->textFieldDidEndEditing(this);
    if (self)
        sendActionsForControlEvents(ControlEvent::EditingDidEnd);
    return true;
}

void TextField::didMoveToWindow()
{
    // Leaving the window ends editing; nothing else does without a resign.
    if (!window() && isEditing()) {
        // The flag brackets the resign so that textFieldShouldEndEditing is skipped; leaving the
        // window cannot be refused.
        m_ending = true;
        resignFirstResponder();
        m_ending = false;
    }
}

void TextField::handleReturn()
{
    QPointer<TextField> self(this);
    bool ok = true;
    if (TextFieldDelegate *d = delegate())
        ok = d->textFieldShouldReturn(this);
    // EditingDidEndOnExit is sent only when the delegate agrees or there is none. Editing itself
    // goes on either way, since nothing here resigns.
    if (self && ok)
        sendActionsForControlEvents(ControlEvent::EditingDidEndOnExit);
}

void TextField::handleClear()
{
    // The delegate may veto the clear; a vetoed clear changes and sends nothing.
    if (TextFieldDelegate *d = delegate(); d && !d->textFieldShouldClear(this))
        return;
    m_edit->clear();
    update();
    // Clearing counts as an edit, so EditingChanged is sent as it is for typing.
    sendActionsForControlEvents(ControlEvent::EditingChanged);
}

void TextField::mousePressEvent(QMouseEvent *e)
{
    // The press is accepted even when the field is disabled, so it does not propagate to parent
    // widgets.
    e->accept();
    if (!isEnabled())
        return;
    // The hit area is the button grown by 6 points on each side, so 31 x 31 points.
    if (isClearButtonShown() && clearButtonRect().adjusted(-6, -6, 6, 6).contains(e->position())) {
        // A tap on the clear button of a field that is not editing (Always or UnlessEditing mode)
        // begins editing first, then clears.
        if (!isEditing())
            becomeFirstResponder();
        handleClear();
        return;
    }
    if (!isEditing())
        becomeFirstResponder();
    // becomeFirstResponder may refuse, so the caret moves only when editing actually began.
    if (isEditing()) {
        const QPoint inEdit = m_edit->mapFrom(this, e->position().toPoint());
        m_edit->setCursorPosition(m_edit->cursorPositionAt(inEdit));
    }
}

void TextField::mouseReleaseEvent(QMouseEvent *e)
{
    e->accept();
}

bool TextField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        // Keys are swallowed while the field is not editing, so the line edit never changes its
        // text outside an editing session.
        if (!isEditing())
            return true;
        // Return and Enter pass through so the line edit emits returnPressed.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)
            return false;
        TextFieldDelegate *d = delegate();
        if (!d)
            return false;
        // Ask the delegate about the change the key would make, as the phone does.
        int start = m_edit->hasSelectedText() ? m_edit->selectionStart() : m_edit->cursorPosition();
        int length = m_edit->hasSelectedText() ? m_edit->selectedText().size() : 0;
        QString replacement;
        if (k->key() == Qt::Key_Backspace) {
            if (length == 0) {
                if (start == 0)
                    return false;
                // Backspace with no selection removes the character before the caret: a caret at 5
                // gives the range (4, 1). At position 0 the key passes through without asking.
                start -= 1;
                length = 1;
            }
        } else if (k->key() == Qt::Key_Delete) {
            if (length == 0) {
                // Delete with the caret at the end of the text passes through without asking.
                if (start >= m_edit->text().size())
                    return false;
                length = 1;
            }
        } else if (!k->text().isEmpty() && k->text().at(0).isPrint()) {
            replacement = k->text();
        } else {
            // Other keys, such as arrows and shortcuts, reach the line edit without the delegate
            // being asked.
            return false;
        }
        // A refusal swallows the key and leaves the text unchanged.
        if (!d->textField_shouldChangeCharactersInRange_replacementString(this, start, length, replacement))
            return true;
    }
    if (watched == m_edit && event->type() == QEvent::FocusOut) {
        // Losing Qt focus (another window, the window deactivating) ends nothing.
        return false;
    }
    return Control::eventFilter(watched, event);
}

void TextField::drawRect(QPainter &p, const QRectF &rect)
{
    const TextFieldStyle &st = Style::standard().textField;
    switch (m_borderStyle) {
    case TextBorderStyle::RoundedRect: {
        QPainterPath path;
        // The path is inset half a point so the 1-point stroke stays inside the rect.
        path.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), st.roundedCornerRadius, st.roundedCornerRadius);
        p.setPen(QPen(st.roundedBorderColor, 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        break;
    }
    case TextBorderStyle::Line:
        p.setPen(QPen(st.lineBorderColor, 1));
        p.drawRect(rect.adjusted(0.5, 0.5, -0.5, -0.5));
        break;
    case TextBorderStyle::Bezel:
        p.setPen(QPen(st.bezelBorderColor, 1));
        p.drawRect(rect.adjusted(0.5, 0.5, -0.5, -0.5));
        p.setPen(QPen(st.bezelShadowColor, 1));
        // The bezel style adds a shadow line one point below its top border.
        p.drawLine(QPointF(rect.left() + 0.5, rect.top() + 1.5), QPointF(rect.right() - 0.5, rect.top() + 1.5));
        break;
    case TextBorderStyle::None: break;
    }
    // The placeholder is drawn only while the text is empty, in the line edit's box and font,
    // inset 2 points and with the text's alignment.
    if (m_edit->text().isEmpty() && !m_placeholder.isEmpty()) {
        p.setFont(m_edit->font());
        p.setPen(st.placeholderColor);
        const QRectF r = QRectF(m_edit->geometry());
        const Qt::Alignment align = m_alignment == TextAlignment::Center  ? Qt::AlignCenter
                                    : m_alignment == TextAlignment::Right ? (Qt::AlignRight | Qt::AlignVCenter)
                                                                          : (Qt::AlignLeft | Qt::AlignVCenter);
        p.drawText(r.adjusted(2, 0, -2, 0), align, m_placeholder);
    }
    if (isClearButtonShown()) {
        const QRectF c = clearButtonRect();
        p.setPen(Qt::NoPen);
        p.setBrush(st.clearButtonColor);
        p.drawEllipse(c);
        p.setPen(QPen(st.clearCrossColor, 1.6, Qt::SolidLine, Qt::RoundCap));
        const QPointF m = c.center();
        // The cross is two diagonals of 8 by 8 points through the button's centre.
        p.drawLine(m + QPointF(-4, -4), m + QPointF(4, 4));
        p.drawLine(m + QPointF(4, -4), m + QPointF(-4, 4));
    }
}
