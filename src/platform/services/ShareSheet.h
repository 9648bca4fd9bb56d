// The share sheet: a panel rising from the bottom of the window over a dimmed screen,
// with a title, a row of share targets (a picture above each name) and a cancel button
// apart below it. Button indexes: the targets from 0 in the order given, the cancel
// button last. Every tap on a button closes the sheet; the delegate hears which one.
// Deletes itself after it is dismissed.
#pragma once

#include "platform/ui/core/Image.h"
#include "platform/ui/core/WeakDelegate.h"
#include "platform/ui/dialogs/DialogView.h"

#include <QList>

class ShareSheet;

class ShareSheetDelegate
{
public:
    virtual ~ShareSheetDelegate() = default;
    virtual void shareSheet_clickedButtonAtIndex(ShareSheet *sheet, int buttonIndex) = 0;
};

struct ShareSheetTarget
{
    QString title;
    Image image;
};

class ShareSheet : public DialogView
{
    Q_OBJECT
public:
    // A null cancel title means no cancel button.
    ShareSheet(const QString &title, ShareSheetDelegate *delegate, const QString &cancelButtonTitle,
               const QList<ShareSheetTarget> &targets);
    ~ShareSheet() override;

    QString title() const { return m_title; }
    ShareSheetDelegate *delegate() const { return m_delegate.get(); }
    int numberOfTargets() const { return m_targets.size(); }
    Image imageAtIndex(int index) const { return m_targets.value(index).image; }

    // Covers the whole window that holds the view (the key window when it has none).
    void showInView(View *view);

    QRectF rectForButtonAtIndex(int index) const override;

    static QList<ShareSheet *> visibleShareSheets();

protected:
    void drawRect(QPainter &p, const QRectF &rect) override;
    void reportClicked(int buttonIndex) override;
    void reportWillDismiss(int buttonIndex) override {}
    void reportDidDismiss(int buttonIndex) override {}

private:
    double panelHeight() const;
    QString m_title;
    QList<ShareSheetTarget> m_targets;
    WeakDelegate<ShareSheetDelegate> m_delegate;
};
