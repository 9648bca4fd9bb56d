// An alert: a centred box over a dimmed window with a title, a message, buttons and an
// optional text input. Button indexes are the phone's: the cancel button is 0 when
// there is one, the other buttons follow from 1 in the order given (from 0 without a
// cancel button). Two buttons sit side by side (cancel on the left); more are stacked
// with cancel at the bottom. Several alerts may be up; the newest is on top.
//
// Made with new and shown with show(); it deletes itself after it is dismissed (keep a
// QPointer if you need to look at it later). The delegate is never owned.
#pragma once

#include "platform/ui/core/WeakDelegate.h"
#include "platform/ui/dialogs/DialogView.h"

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

class AlertView : public DialogView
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
    // numberOfButtons, buttonTitleAtIndex, cancelButtonIndex (-1 when none): DialogView.
    int firstOtherButtonIndex() const; // -1 when none

    AlertViewStyle alertViewStyle() const { return m_style; }
    void setAlertViewStyle(AlertViewStyle s);
    // 0: the text (or login) field; 1: the password field of the login style.
    TextField *textFieldAtIndex(int index) const;

    // Puts the alert on top of the key window.
    void show();
    // isVisible, dismissWithClickedButtonIndex_animated: DialogView.

    QRectF rectForButtonAtIndex(int index) const override;
    QRectF boxRect() const;

    // The alerts on screen, oldest first.
    static QList<AlertView *> visibleAlerts();

protected:
    void drawRect(QPainter &p, const QRectF &rect) override;
    void layoutSubviews() override;
    void reportWillPresent() override;
    void reportDidPresent() override;
    void reportClicked(int buttonIndex) override;
    void reportWillDismiss(int buttonIndex) override;
    void reportDidDismiss(int buttonIndex) override;
    void willLeaveWindow() override;

private:
    QList<int> displayOrder() const;
    double boxHeight() const;
    QString m_title, m_message;
    AlertViewStyle m_style = AlertViewStyle::Default;
    QList<TextField *> m_fields;
    WeakDelegate<AlertViewDelegate> m_delegate;
};
