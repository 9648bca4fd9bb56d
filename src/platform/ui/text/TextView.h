// A multi-line, scrolling text input. Every change the customer makes posts
// TextView::TextDidChangeNotification on the default notification centre with the text
// view as object (setText in code posts nothing, as on the phone); editing begins and
// ends as for TextField (explicit resign only). A subclass may draw under the text in
// drawRect (a placeholder, for instance) and override setText.
#pragma once

#include "platform/ui/core/View.h"
#include "platform/ui/core/WeakDelegate.h"
#include "platform/ui/text/TextInputCore.h"

#include <QFont>
#include <QPointer>

class TextView;
class QPlainTextEdit;

class TextViewDelegate
{
public:
    virtual ~TextViewDelegate() = default;
    virtual bool textViewShouldBeginEditing(TextView *textView) { return true; }
    virtual void textViewDidBeginEditing(TextView *textView) {}
    virtual bool textViewShouldEndEditing(TextView *textView) { return true; }
    virtual void textViewDidEndEditing(TextView *textView) {}
    virtual bool textView_shouldChangeTextInRange_replacementText(TextView *textView, int location, int length,
                                                                  const QString &text)
    {
        return true;
    }
    virtual void textViewDidChange(TextView *textView) {}
};

class TextView : public View
{
    Q_OBJECT
public:
    // The platform's name for the change notification; its object is the TextView*.
    static inline const QString TextDidChangeNotification = QStringLiteral("UITextViewTextDidChangeNotification");

    explicit TextView(const QRectF &frame = QRectF());
    ~TextView() override;

    QString text() const;
    virtual void setText(const QString &text);
    QFont font() const { return m_core.font(); }
    void setFont(const QFont &font) { m_core.setFont(font); }
    QColor textColor() const { return m_core.textColor(); }
    void setTextColor(const QColor &c) { m_core.setTextColor(c); }
    TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(TextAlignment a);
    bool isEditable() const { return m_editable; }
    void setEditable(bool on);
    KeyboardType keyboardType() const { return m_keyboardType; }
    void setKeyboardType(KeyboardType t);
    ReturnKeyType returnKeyType() const { return m_returnKeyType; }
    void setReturnKeyType(ReturnKeyType t);

    TextViewDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(TextViewDelegate *d) { m_delegate = d; }

    bool isFirstResponder() const override { return m_core.isEditing(); }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    // The rectangle, in the view, where the first line of text starts (for placeholders).
    QRectF textContainerRect() const;

protected:
    bool allowsOverflow() const override { return false; }
    void layoutSubviews() override;
    void didMoveToWindow() override;
    void mousePressEvent(QMouseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void textChangedByUser();
    QPlainTextEdit *m_edit;
    TextInputCore m_core;
    TextAlignment m_alignment = TextAlignment::Left;
    bool m_editable = true;
    bool m_settingText = false;
    KeyboardType m_keyboardType = KeyboardType::Default;
    ReturnKeyType m_returnKeyType = ReturnKeyType::Default;
    WeakDelegate<TextViewDelegate> m_delegate;
};
