// An action sheet: a title and a column of buttons rising from the bottom of the
// window over a dimmed screen, the cancel button apart below. Indexes are the phone's:
// the destructive button (red) first, then the other buttons in the order given, the
// cancel button last. Deletes itself after it is dismissed.
#pragma once

#include "platform/ui/View.h"
#include "platform/ui/WeakDelegate.h"

#include <QStringList>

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

class ActionSheet : public View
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
    int numberOfButtons() const { return m_buttons.size(); }
    QString buttonTitleAtIndex(int index) const;
    int cancelButtonIndex() const { return m_cancelIndex; }
    int destructiveButtonIndex() const { return m_destructiveIndex; }
    int firstOtherButtonIndex() const;

    // The sheet always covers the whole window that holds the view, as on a phone.
    void showInView(View *view);
    void showFromTabBar(View *tabBar);
    void showInWindow(); // the key window
    bool isVisible() const { return m_shown; }
    void dismissWithClickedButtonIndex_animated(int buttonIndex, bool animated);

    QRectF rectForButtonAtIndex(int index) const;

    static QList<ActionSheet *> visibleActionSheets();

protected:
    bool allowsOverflow() const override { return false; }
    void drawRect(QPainter &p, const QRectF &rect) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    void showOn(View *host);
    void clicked(int index);
    int buttonAt(const QPointF &p) const;
    double sheetHeight() const;
    QString m_title;
    QStringList m_buttons;
    int m_cancelIndex = -1;
    int m_destructiveIndex = -1;
    bool m_shown = false;
    bool m_dismissed = false;
    int m_pressed = -1;
    WeakDelegate<ActionSheetDelegate> m_delegate;
};
