/*
 * Turns mouse events on the table and its descendants into row highlights, taps and a
 * swipe-revealed delete button. eventFilter picks out press, move and release, skips widgets
 * inside a nested ScrollView, and hands each to touchBegan, touchMoved or touchEnded, which carry
 * the gesture in d->touch and d->pressPath. Each handler records the event via passToScrollView or
 * swallow so the same event, offered again to ancestors, is ignored. A tap ends in
 * activateRowAtIndexPath; a swipe ends in showDeleteButton, whose button commits the delete
 * through the data source.
 */
#include "platform/ui/lists/TableView.h"

#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/core/Style.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/lists/TableViewPrivate.h"

#include <QMouseEvent>

#include <utility>

namespace {
// Global-coordinate distance a leftward move must exceed before it can start a swipe to delete.
constexpr double SwipeThreshold = 12;
constexpr double TapSlop = 8; // a press that moves further is no longer a tap
} // namespace

// ---- touches: select, swipe to delete ----

void TableView::showDeleteButton(const IndexPath &p)
{
    // Only one row shows the button at a time.
    hideDeleteButton();
    TableViewCell *cell = cellForRowAtIndexPath(p);
    if (!cell)
        return;
    TableViewDelegate *dg = delegate();
    const QString title =
        dg ? dg->tableView_titleForDeleteConfirmationButtonForRowAtIndexPath(this, p) : QStringLiteral("删除");
    cell->setShowingDeleteConfirmation(true, title);
    d->deletePath = p;
    auto *button = static_cast<Button *>(cell->m_deleteButton);
    // The cell keeps its button across shows, so earlier actions are cleared first or they would
    // fire too.
    button->removeAllActions();
    // The action may run after the table or cell is gone; the path is looked up at tap time
    // because the cell may now be on another row, and the button is hidden before the data source
    // hears of the delete.
    QPointer<TableView> self(this);
    QPointer<TableViewCell> guard(cell);
    button->addAction(ControlEvent::TouchUpInside, [self, guard] {
        if (!self || !guard)
            return;
        const IndexPath path = self->indexPathForCell(guard);
        self->hideDeleteButton();
        if (path.isValid())
            if (TableViewDataSource *ds = self->dataSource())
                ds->tableView_commitEditingStyle_forRowAtIndexPath(self, TableViewCellEditingStyle::Delete, path);
    });
}

void TableView::hideDeleteButton()
{
    if (!d->deletePath.isValid())
        return;
    // An off-screen row has no cell; the path is still cleared.
    if (TableViewCell *cell = cellForRowAtIndexPath(d->deletePath))
        cell->setShowingDeleteConfirmation(false, QString());
    d->deletePath = IndexPath();
}

void TableView::handleTap(const QPointF &contentPoint)
{
    activateRowAtIndexPath(indexPathForRowAtPoint(contentPoint));
}

void TableView::activateRowAtIndexPath(const IndexPath &path)
{
    IndexPath p = path;
    // The delegate may redirect or cancel the row via willSelect; self is checked after each
    // delegate call because one may destroy the table.
    if (!m_allowsSelection || !p.isValid())
        return;
    QPointer<TableView> self(this);
    TableViewDelegate *dg = delegate();
    if (dg) {
        p = dg->tableView_willSelectRowAtIndexPath(this, p);
        if (!self || !p.isValid())
            return;
    }
    // The old row is deselected and reported before the new one is set.
    if (m_selected.isValid() && m_selected != p) {
        const IndexPath old = m_selected;
        if (TableViewCell *c = cellForRowAtIndexPath(old))
            c->setSelected_animated(false, false);
        m_selected = IndexPath();
        if (dg)
            dg->tableView_didDeselectRowAtIndexPath(this, old);
        if (!self)
            return;
    }
    m_selected = p;
    if (TableViewCell *c = cellForRowAtIndexPath(p))
        c->setSelected_animated(true, false);
    // Re-read because the callbacks above may have changed the delegate.
    if ((dg = delegate()))
        dg->tableView_didSelectRowAtIndexPath(this, p);
}

bool TableView::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type t = event->type();
    if (t != QEvent::MouseButtonPress && t != QEvent::MouseMove && t != QEvent::MouseButtonRelease)
        return ScrollView::eventFilter(watched, event);
    if (isSendingCancel())
        return false;
    auto *w = qobject_cast<QWidget *>(watched);
    // Only events for this table or its descendants, while it is visible on screen, are handled
    // here.
    const bool mine = w && (w == this || isAncestorOf(w)) && isVisibleOnScreen();
    if (!mine)
        return false;
    // A nested scroll view handles its own touches.
    for (QWidget *p = w; p && p != this; p = p->parentWidget())
        if (qobject_cast<ScrollView *>(p))
            return false;
    auto *me = static_cast<QMouseEvent *>(event);
    // Qt offers one event to each widget on its way up; handle it once.
    if (event == d->lastEvent && me->timestamp() == d->lastStamp && int(t) == d->lastType)
        return false;
    if (t == QEvent::MouseButtonPress)
        return touchBegan(w, me);
    if (t == QEvent::MouseMove)
        return touchMoved(w, me);
    return touchEnded(w, me);
}

// The scroll view sees the event too (it may scroll), and the event counts as handled.
bool TableView::passToScrollView(QWidget *target, QMouseEvent *e)
{
    // Returns the scroll view's verdict; touchEnded takes true on release as ruling out a tap.
    const bool r = ScrollView::eventFilter(target, e);
    d->lastEvent = e;
    d->lastStamp = e->timestamp();
    d->lastType = int(e->type());
    return r;
}

// Records the event like passToScrollView but keeps it from the scroll view, so a swipe does not
// scroll.
bool TableView::swallow(QMouseEvent *e)
{
    d->lastEvent = e;
    d->lastStamp = e->timestamp();
    d->lastType = int(e->type());
    return true;
}

void TableView::setRowHighlighted(const IndexPath &p, bool on)
{
    if (TableViewCell *c = p.isValid() ? cellForRowAtIndexPath(p) : nullptr)
        c->setHighlighted_animated(on, false);
}

bool TableView::canSwipeToDelete(const IndexPath &p)
{
    TableViewDataSource *ds = dataSource();
    TableViewDelegate *dg = delegate();
    return p.isValid() && ds && ds->tableView_canEditRowAtIndexPath(this, p)
           && (!dg || dg->tableView_editingStyleForRowAtIndexPath(this, p) == TableViewCellEditingStyle::Delete);
}

bool TableView::touchBegan(QWidget *target, QMouseEvent *e)
{
    // A recogniser may have taken the last release: nothing stays grey from it.
    setRowHighlighted(d->pressPath, false);
    d->pressGlobal = e->globalPosition();
    d->pressPath = rowUnderTouch(contentView()->pointFromGlobal(e->globalPosition()));
    d->touch = Private::Touch::OnRow;
    // Any Control between the target widget and the table makes the press the control's.
    for (QWidget *p = target; p && p != this; p = p->parentWidget())
        if (qobject_cast<Control *>(p))
            d->touch = Private::Touch::OnControl;
    // A touch anywhere but on the delete button puts the button away, and does no more.
    if (d->deletePath.isValid() && d->touch != Private::Touch::OnControl) {
        hideDeleteButton();
        d->touch = Private::Touch::DismissingDelete;
        d->pressPath = IndexPath();
        passToScrollView(target, e);
        return true;
    }
    // Only a plain row press with selection allowed and a cell style other than None turns grey.
    if (d->touch == Private::Touch::OnRow && m_allowsSelection)
        if (TableViewCell *c = cellForRowAtIndexPath(d->pressPath))
            if (c->selectionStyle() != TableViewCellSelectionStyle::None)
                c->setHighlighted_animated(true, false);
    return passToScrollView(target, e);
}

bool TableView::touchMoved(QWidget *target, QMouseEvent *e)
{
    if (d->touch == Private::Touch::Swiping)
        return swallow(e);
    const QPointF delta = e->globalPosition() - d->pressGlobal;
    // E.g. delta (-20, 10) swipes since 20 > 12 and 20 > 15; delta (-20, 15) does not, since 20 <
    // 22.5.
    const bool leftward = delta.x() < -SwipeThreshold && std::abs(delta.x()) > std::abs(delta.y()) * 1.5;
    const bool onRow = d->touch == Private::Touch::OnRow || d->touch == Private::Touch::OnControl;
    // A press on a control may start a swipe too, but not once the scroll view is dragging.
    if (onRow && leftward && !isDragging() && canSwipeToDelete(d->pressPath)) {
        setRowHighlighted(d->pressPath, false);
        d->touch = Private::Touch::Swiping;
        showDeleteButton(d->pressPath);
        return swallow(e);
    }
    // Past the slop the highlight goes; whether it is a tap is still decided at release.
    if (std::abs(delta.y()) > TapSlop || std::abs(delta.x()) > TapSlop)
        setRowHighlighted(d->pressPath, false);
    return passToScrollView(target, e);
}

bool TableView::touchEnded(QWidget *target, QMouseEvent *e)
{
    const bool wasDrag = isDragging();
    // State resets first, so every release ends the gesture even on an early return.
    const Private::Touch touch = std::exchange(d->touch, Private::Touch::Idle);
    const IndexPath path = std::exchange(d->pressPath, IndexPath());
    const QPointF inContent = contentView()->pointFromGlobal(e->globalPosition());
    setRowHighlighted(path, false);
    // The release reaches the scroll view even after a swipe.
    const bool r = passToScrollView(target, e);
    if (touch == Private::Touch::Swiping)
        return true;
    // A tap: the press stayed on its row and neither scrolled nor went to a control.
    if (touch == Private::Touch::OnRow && !wasDrag && !r && path.isValid()
        && indexPathForRowAtPoint(inContent) == path) {
        handleTap(inContent);
        return true;
    }
    return r;
}
