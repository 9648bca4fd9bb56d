/*
 * Holds what a screen shows in the navigation bar and emits changed after every setter so
 * observers can redraw. Bar button items are reparented to this item, and replaced ones go through
 * deleteLater. Only the left and right items also forward their own changed signal.
 */
#include "platform/ui/navigation/NavigationItem.h"

#include "platform/ui/core/View.h"
#include "platform/ui/navigation/BarButtonItem.h"

NavigationItem::NavigationItem(QObject *parent) : QObject(parent) {}

NavigationItem::~NavigationItem()
{
    // The title view is deleted with the item. The QPointer check skips it when it was already
    // destroyed elsewhere.
    if (m_titleView)
        delete m_titleView.data();
}

void NavigationItem::setTitle(const QString &t)
{
    m_title = t;
    emit changed();
}

void NavigationItem::setTitleView(View *v)
{
    if (v == m_titleView)
        return;
    if (m_titleView) {
        m_titleView->removeFromSuperview();
        m_titleView->deleteLater();
    }
    m_titleView = v;
    emit changed();
}

namespace {
// Shared by the three bar-button setters. Setting the item already in the slot deletes nothing; a
// new item becomes a Qt child of owner.
void replace(QPointer<BarButtonItem> &slot, BarButtonItem *item, QObject *owner)
{
    if (slot == item)
        return;
    if (slot)
        slot->deleteLater();
    slot = item;
    if (item)
        item->setParent(owner);
}
} // namespace

void NavigationItem::setLeftBarButtonItem(BarButtonItem *item)
{
    replace(m_left, item, this);
    // UniqueConnection keeps setting the same item again from connecting it twice.
    if (item)
        connect(item, &BarButtonItem::changed, this, &NavigationItem::changed, Qt::UniqueConnection);
    emit changed();
}

void NavigationItem::setRightBarButtonItem(BarButtonItem *item)
{
    replace(m_right, item, this);
    if (item)
        connect(item, &BarButtonItem::changed, this, &NavigationItem::changed, Qt::UniqueConnection);
    emit changed();
}

void NavigationItem::setBackBarButtonItem(BarButtonItem *item)
{
    replace(m_back, item, this);
    emit changed();
}

void NavigationItem::setHidesBackButton(bool on)
{
    m_hidesBack = on;
    emit changed();
}
