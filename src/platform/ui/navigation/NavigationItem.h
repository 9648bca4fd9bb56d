// What a screen shows in the navigation bar while it is on top: a title or a title
// view, left and right items, and whether the back button shows.
#pragma once

#include "platform/ui/navigation/BarButtonItem.h"

#include <QObject>
#include <QPointer>
#include <QString>

class View;

class NavigationItem : public QObject
{
    Q_OBJECT
public:
    explicit NavigationItem(QObject *parent = nullptr);
    ~NavigationItem() override;

    QString title() const { return m_title; }
    void setTitle(const QString &t);
    View *titleView() const { return m_titleView; }
    void setTitleView(View *v); // the item owns it; a replaced one is deleted later (hold it in a QPointer)
    BarButtonItem *leftBarButtonItem() const { return m_left; }
    void setLeftBarButtonItem(BarButtonItem *item); // owned; a replaced one is deleted later
    void setLeftBarButtonItem_animated(BarButtonItem *item, bool animated) { setLeftBarButtonItem(item); }
    BarButtonItem *rightBarButtonItem() const { return m_right; }
    void setRightBarButtonItem(BarButtonItem *item);
    void setRightBarButtonItem_animated(BarButtonItem *item, bool animated) { setRightBarButtonItem(item); }
    BarButtonItem *backBarButtonItem() const { return m_back; }
    void setBackBarButtonItem(BarButtonItem *item); // how this screen's back button looks on the next
    bool hidesBackButton() const { return m_hidesBack; }
    void setHidesBackButton(bool on);
    void setHidesBackButton_animated(bool on, bool animated) { setHidesBackButton(on); }

signals:
    void changed();

private:
    QString m_title;
    QPointer<View> m_titleView;
    QPointer<BarButtonItem> m_left, m_right, m_back;
    bool m_hidesBack = false;
};
