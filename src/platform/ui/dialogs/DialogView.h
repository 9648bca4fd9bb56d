// What alerts and action sheets have in common: a view over the whole window, on its
// alert layer, holding titled buttons; pressing and releasing the same button clicks
// it; a click dismisses the view once, after which it deletes itself. Subclasses place
// and paint the buttons and tell their own delegate through the report hooks.
#pragma once

#include "platform/ui/core/View.h"

#include <QPointer>
#include <QStringList>

class Window;

class DialogView : public View
{
    Q_OBJECT
public:
    ~DialogView() override;

    int numberOfButtons() const { return m_buttons.size(); }
    QString buttonTitleAtIndex(int index) const { return m_buttons.value(index); }
    int cancelButtonIndex() const { return m_cancelIndex; } // -1 when none
    bool isVisible() const { return m_shown; }
    // Will- and did-dismiss for that button, as after a tap on it but without the click;
    // then the view deletes itself. Only the first dismissal counts.
    void dismissWithClickedButtonIndex_animated(int buttonIndex, bool animated);

    // Where button index lies inside the view (tests tap its centre); empty for none.
    virtual QRectF rectForButtonAtIndex(int index) const = 0;
    // What a tap on button index does: the click, then the dismissal.
    void clickButtonAtIndex(int index);
    // The newest alert or sheet on screen, or nullptr.
    static DialogView *topmost();

protected:
    DialogView() = default;

    // Covers w and lists the view as shown; nothing when shown already. Without a
    // window the view deletes itself (later, so the caller's pointer stays good for now).
    void presentIn(Window *w);
    // The dialogs of kind T on screen, oldest first.
    template <typename T>
    static QList<T *> visibleDialogs()
    {
        QList<T *> out;
        for (DialogView *d : shownDialogs())
            if (auto *t = qobject_cast<T *>(d))
                out.append(t);
        return out;
    }

    virtual void reportWillPresent() {}
    virtual void reportDidPresent() {}
    virtual void reportClicked(int buttonIndex) = 0;
    virtual void reportWillDismiss(int buttonIndex) = 0;
    virtual void reportDidDismiss(int buttonIndex) = 0;
    // Between will- and did-dismiss, before the view leaves the window.
    virtual void willLeaveWindow() {}

    bool allowsOverflow() const override { return false; }
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

    QStringList m_buttons;
    int m_cancelIndex = -1;
    int m_pressed = -1; // the button held down, painted pressed

private:
    static QList<DialogView *> shownDialogs();
    void clicked(int index);
    int buttonAt(const QPointF &p) const;
    bool m_shown = false;
    bool m_dismissed = false;
};
