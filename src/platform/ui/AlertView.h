// An alert: a centred box over a dimmed window with a title, a message, buttons and an
// optional text input. Button indexes are the phone's: the cancel button is 0 when
// there is one, the other buttons follow from 1 in the order given (from 0 without a
// cancel button). Two buttons sit side by side (cancel on the left); more are stacked
// with cancel at the bottom. Several alerts may be up; the newest is on top.
//
// Made with new and shown with show(); it deletes itself after it is dismissed (keep a
// QPointer if you need to look at it later). The delegate is never owned.
#pragma once

#include "platform/ui/View.h"
#include "platform/ui/WeakDelegate.h"

#include <QPointer>
#include <QStringList>

class AlertView;
class TextField;

class AlertViewDelegate
{
public:
    virtual ~AlertViewDelegate() = default;
    virtual void alertView_clickedButtonAtIndex(AlertView *alertView, int buttonIndex) {}
    virtual void alertView_willDismissWithButtonIndex(AlertView *alertView, int buttonIndex) {}
    virtual void alertView_didDismissWithButtonIndex(AlertView *alertView, int buttonIndex) {}
    virtual void willPresentAlertView(AlertView *alertView) {}
    virtual void didPresentAlertView(AlertView *alertView) {}
};

class AlertView : public View
{
    Q_OBJECT
public:
    // A null cancelButtonTitle means no cancel button.
    AlertView(const QString &title, const QString &message, AlertViewDelegate *delegate,
              const QString &cancelButtonTitle, const QStringList &otherButtonTitles = {});
    ~AlertView() override;

    QString title() const { return m_title; }
    void setTitle(const QString &t);
    QString message() const { return m_message; }
    void setMessage(const QString &m);
    AlertViewDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(AlertViewDelegate *d) { m_delegate = d; }

    int addButtonWithTitle(const QString &title); // returns its index
    int numberOfButtons() const { return m_buttons.size(); }
    QString buttonTitleAtIndex(int index) const;
    int cancelButtonIndex() const { return m_cancelIndex; }          // -1 when none
    int firstOtherButtonIndex() const;                              // -1 when none

    AlertViewStyle alertViewStyle() const { return m_style; }
    void setAlertViewStyle(AlertViewStyle s);
    // 0: the text (or login) field; 1: the password field of the login style.
    TextField *textFieldAtIndex(int index) const;

    // Puts the alert on top of the key window.
    void show();
    bool isVisible() const { return m_shown; }
    // As a tap on that button would: clicked (when reportClick), will- and did-dismiss.
    void dismissWithClickedButtonIndex_animated(int buttonIndex, bool animated);

    // Where button index lies inside the alert view (tests tap its centre).
    QRectF rectForButtonAtIndex(int index) const;
    QRectF boxRect() const;

    // The alerts on screen, oldest first.
    static QList<AlertView *> visibleAlerts();

protected:
    bool allowsOverflow() const override { return false; }
    void drawRect(QPainter &p, const QRectF &rect) override;
    void layoutSubviews() override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    void clicked(int index);
    int buttonAt(const QPointF &p) const;
    QList<int> displayOrder() const;
    double boxHeight() const;
    QString m_title, m_message;
    QStringList m_buttons;
    int m_cancelIndex = -1;
    AlertViewStyle m_style = AlertViewStyle::Default;
    QList<TextField *> m_fields;
    bool m_shown = false;
    bool m_dismissed = false;
    int m_pressed = -1;
    WeakDelegate<AlertViewDelegate> m_delegate;
};
