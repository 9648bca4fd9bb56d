// A one-line text input: border style, placeholder, secure entry, keyboard and return
// key hints (kept; there is no on-screen keyboard here), clear button, and a delegate.
//
// Editing follows the phone, not Qt focus: it begins when the field is tapped or
// becomeFirstResponder is called, and ends only on resignFirstResponder (also when
// another input becomes first responder, endEditing, or removal from the window).
// The window losing focus ends nothing.
#pragma once

#include "platform/ui/controls/Control.h"
#include "platform/ui/core/WeakDelegate.h"
#include "platform/ui/text/TextInputCore.h"

#include <QFont>
#include <QPointer>

class TextField;
class QLineEdit;

// Optional operations; the defaults allow everything.
class TextFieldDelegate
{
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(TextField *textField) { return true; }
    virtual void textFieldDidBeginEditing(TextField *textField) {}
    virtual bool textFieldShouldEndEditing(TextField *textField) { return true; }
    virtual void textFieldDidEndEditing(TextField *textField) {}
    // location/length in UTF-16 code units of the current text.
    virtual bool textField_shouldChangeCharactersInRange_replacementString(TextField *textField, int location,
                                                                           int length, const QString &string)
    {
        return true;
    }
    virtual bool textFieldShouldClear(TextField *textField) { return true; }
    virtual bool textFieldShouldReturn(TextField *textField) { return true; }
};

class TextField : public Control
{
    Q_OBJECT
public:
    explicit TextField(const QRectF &frame = QRectF());
    ~TextField() override;

    QString text() const; // "" when empty, as the phone gives
    void setText(const QString &text);
    QString placeholder() const { return m_placeholder; }
    void setPlaceholder(const QString &p);
    QFont font() const { return m_core.font(); }
    void setFont(const QFont &font) { m_core.setFont(font); }
    QColor textColor() const { return m_core.textColor(); }
    void setTextColor(const QColor &c) { m_core.setTextColor(c); }
    TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(TextAlignment a);
    TextBorderStyle borderStyle() const { return m_borderStyle; }
    void setBorderStyle(TextBorderStyle s);
    bool isSecureTextEntry() const { return m_secure; }
    void setSecureTextEntry(bool on);
    KeyboardType keyboardType() const { return m_keyboardType; }
    void setKeyboardType(KeyboardType t);
    ReturnKeyType returnKeyType() const { return m_returnKeyType; }
    void setReturnKeyType(ReturnKeyType t);
    TextFieldViewMode clearButtonMode() const { return m_clearButtonMode; }
    void setClearButtonMode(TextFieldViewMode m);
    View *leftView() const { return m_leftView; }
    void setLeftView(View *v);
    TextFieldViewMode leftViewMode() const { return m_leftViewMode; }
    void setLeftViewMode(TextFieldViewMode m);
    bool isEditing() const { return m_core.isEditing(); }

    TextFieldDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(TextFieldDelegate *d) { m_delegate = d; }

    bool isFirstResponder() const override { return m_core.isEditing(); }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    // Whether the clear button shows now (tests tap it by its rect).
    bool isClearButtonShown() const;
    QRectF clearButtonRect() const;

protected:
    void drawRect(QPainter &p, const QRectF &rect) override;
    void layoutSubviews() override;
    void didMoveToWindow() override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class SearchBar;
    void handleReturn();
    void handleClear();
    QLineEdit *m_edit;
    TextInputCore m_core;
    QString m_placeholder;
    TextAlignment m_alignment = TextAlignment::Left;
    TextBorderStyle m_borderStyle = TextBorderStyle::None;
    bool m_secure = false;
    KeyboardType m_keyboardType = KeyboardType::Default;
    ReturnKeyType m_returnKeyType = ReturnKeyType::Default;
    TextFieldViewMode m_clearButtonMode = TextFieldViewMode::Never;
    View *m_leftView = nullptr;
    TextFieldViewMode m_leftViewMode = TextFieldViewMode::Never;
    bool m_ending = false;
    QString m_lastText;
    WeakDelegate<TextFieldDelegate> m_delegate;
};
