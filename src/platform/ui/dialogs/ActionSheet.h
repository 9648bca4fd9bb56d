// An action sheet: a title and a column of buttons rising from the bottom of the
// window over a dimmed screen, the cancel button apart below. Indexes are the phone's:
// the destructive button (red) first, then the other buttons in the order given, the
// cancel button last. Deletes itself after it is dismissed.
#pragma once

#include "platform/ui/core/WeakDelegate.h"
#include "platform/ui/dialogs/DialogView.h"

class ActionSheet;

class ActionSheetDelegate
{
public:
    virtual ~ActionSheetDelegate() = default;
    virtual void actionSheet_clickedButtonAtIndex(ActionSheet *actionSheet, int buttonIndex) {}
    virtual void actionSheet_willDismissWithButtonIndex(ActionSheet *actionSheet, int buttonIndex) {}
    virtual void actionSheet_didDismissWithButtonIndex(ActionSheet *actionSheet, int buttonIndex) {}
    virtual void willPresentActionSheet(ActionSheet *actionSheet) {}
};

class ActionSheet : public DialogView
{
    Q_OBJECT
public:
    // Null titles mean no such button.
    ActionSheet(const QString &title, ActionSheetDelegate *delegate, const QString &cancelButtonTitle,
                const QString &destructiveButtonTitle, const QStringList &otherButtonTitles = {});
    ~ActionSheet() override;

    QString title() const { return m_title; }
    ActionSheetDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(ActionSheetDelegate *d) { m_delegate = d; }

    int addButtonWithTitle(const QString &title); // before the cancel button
    // numberOfButtons, buttonTitleAtIndex, cancelButtonIndex: DialogView.
    int destructiveButtonIndex() const { return m_destructiveIndex; }
    int firstOtherButtonIndex() const;

    // The sheet always covers the whole window that holds the view, as on a phone.
    void showInView(View *view);
    void showFromTabBar(View *tabBar);
    void showInWindow(); // the key window
    // isVisible and dismissWithClickedButtonIndex_animated: DialogView.

    QRectF rectForButtonAtIndex(int index) const override;

    static QList<ActionSheet *> visibleActionSheets();

protected:
    void drawRect(QPainter &p, const QRectF &rect) override;
    void reportWillPresent() override;
    void reportClicked(int buttonIndex) override;
    void reportWillDismiss(int buttonIndex) override;
    void reportDidDismiss(int buttonIndex) override;

private:
    void showOn(View *host);
    double sheetHeight() const;
    QString m_title;
    int m_destructiveIndex = -1;
    WeakDelegate<ActionSheetDelegate> m_delegate;
};
