/*
 * Runs a table on top of the scroll view: the data source and delegate answers become a
 * TableGeometry, and cells exist only for the rows in view, held in d->visible by index path.
 * Setters that change heights or sources clear d->layoutValid and ask for layout, so
 * layoutSubviews rebuilds the geometry before rows are laid out again; setters that only change
 * looks lay out the visible rows again directly. Offset changes arrive through
 * contentOffsetChanged, which repins plain section headers and refreshes the rows. Cells that
 * leave go to per-identifier queues in d->reuse, which dequeueReusableCellWithIdentifier drains.
 * The selected path lives in m_selected, apart from any cell.
 */
#include "platform/ui/lists/TableView.h"

#include "platform/foundation/Timer.h"
#include "platform/ui/core/Style.h"
#include "platform/ui/core/ViewInternals.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/lists/TableViewPrivate.h"

namespace {
// Delay before an animated deselect removes the highlight.
constexpr double DeselectSeconds = 0.3;
} // namespace

TableView::TableView(const QRectF &frame, TableViewStyle style)
    : ScrollView(frame), m_style(style), d(std::make_unique<Private>())
{
    const TableStyle &st = Style::standard().table;
    m_rowHeight = st.rowHeight;
    m_separatorColor = st.separatorColor;
    m_separatorInset = EdgeInsets::make(0, st.separatorInset, 0, 0);
    setBackgroundColor(style == TableViewStyle::Grouped ? st.groupedBackground : st.plainBackground);
    // Lets a table shorter than its bounds still stretch and spring back when dragged.
    setAlwaysBounceVertical(true);
}

TableView::~TableView() = default;

void TableView::setDataSource(TableViewDataSource *ds)
{
    m_dataSource = ds;
    // The geometry is only rebuilt at the next layout pass; until then queries answer from the old
    // geometry.
    d->layoutValid = false;
    setNeedsLayout();
}

TableViewDelegate *TableView::delegate() const
{
    // The delegate is stored as a ScrollViewDelegate; one set through the base class that is not a
    // TableViewDelegate comes back as nullptr.
    return dynamic_cast<TableViewDelegate *>(ScrollView::delegate());
}

void TableView::setDelegate(TableViewDelegate *delegate)
{
    ScrollView::setDelegate(delegate);
    d->layoutValid = false;
    setNeedsLayout();
}

void TableView::setRowHeight(double h)
{
    m_rowHeight = h;
    d->layoutValid = false;
    setNeedsLayout();
}
void TableView::setSectionHeaderHeight(double h)
{
    m_sectionHeaderHeight = h;
    d->layoutValid = false;
    setNeedsLayout();
}
void TableView::setSectionFooterHeight(double h)
{
    m_sectionFooterHeight = h;
    d->layoutValid = false;
    setNeedsLayout();
}
void TableView::setSeparatorStyle(TableViewCellSeparatorStyle s)
{
    m_separatorStyle = s;
    // Separators do not change any height, so the geometry is kept and only the rows on screen are
    // laid out again.
    layoutVisibleRows();
}
void TableView::setSeparatorColor(const QColor &c)
{
    m_separatorColor = c;
    layoutVisibleRows();
}
void TableView::setSeparatorInset(const EdgeInsets &i)
{
    m_separatorInset = i;
    layoutVisibleRows();
}
void TableView::setAllowsSelection(bool on)
{
    m_allowsSelection = on;
}

void TableView::setBackgroundView(View *v)
{
    if (!ViewInternals::replacePartView(m_backgroundView, v))
        return;
    if (v) {
        // Behind the scrolling content, not on it.
        v->setParent(this);
        // Parented to the table itself, not added with addSubview, since addSubview puts views on
        // the scrolling content; lower() keeps it under the content view.
        v->lower();
        v->setFrame(bounds());
        if (!v->isHidden())
            v->QWidget::show();
    }
}

void TableView::setTableHeaderView(View *v)
{
    setEdgeView(m_tableHeaderView, v);
}
void TableView::setTableFooterView(View *v)
{
    setEdgeView(m_tableFooterView, v);
}

void TableView::setEdgeView(View *&slot, View *v)
{
    // Passing the view already in the slot keeps it alive; only a replaced view is deleted.
    if (slot && slot != v)
        slot->deleteLater();
    slot = v;
    if (v)
        addSubview(v);
    d->layoutValid = false;
    // Rebuilt at once rather than at the next layout, so the content height and row positions take
    // the new edge view's height right away.
    rebuildLayout();
    layoutVisibleRows();
}

void TableView::reloadData()
{
    hideDeleteButton();
    if (m_selected.isValid())
        m_selected = IndexPath();
    // Every visible cell is hidden and queued for reuse under its own identifier; with d->visible
    // emptied, layoutVisibleRows must ask the data source for fresh cells.
    for (auto it = d->visible.begin(); it != d->visible.end(); ++it) {
        it.value()->setHidden(true);
        d->reuse[it.value()->reuseIdentifier()].append(it.value());
    }
    d->visible.clear();
    rebuildLayout();
    // The offset stays where it was unless the content became shorter.
    const QPointF hi = maximumContentOffset();
    // Left alone while dragging so an overscroll in progress is not cut short. Example: the
    // maximum drops to 200 while the offset is 500, so the offset becomes 200.
    if (contentOffset().y() > hi.y() && !isDragging())
        setContentOffset(QPointF(contentOffset().x(), hi.y()));
    layoutVisibleRows();
}

void TableView::reloadRowsAtIndexPaths_withRowAnimation(const QList<IndexPath> &, TableViewRowAnimation)
{
    // Row and section changes rebuild the whole table without animation; the paths and the
    // animation are not used.
    reloadData();
}
void TableView::deleteRowsAtIndexPaths_withRowAnimation(const QList<IndexPath> &, TableViewRowAnimation)
{
    // Inside beginUpdates/endUpdates the reload waits for the outermost endUpdates.
    if (!d->updatesDepth)
        reloadData();
}
void TableView::insertRowsAtIndexPaths_withRowAnimation(const QList<IndexPath> &, TableViewRowAnimation)
{
    if (!d->updatesDepth)
        reloadData();
}
void TableView::reloadSections_withRowAnimation(const QList<int> &, TableViewRowAnimation)
{
    reloadData();
}
void TableView::beginUpdates()
{
    ++d->updatesDepth;
}
void TableView::endUpdates()
{
    // An endUpdates without a matching beginUpdates does nothing; nested pairs reload once, at the
    // outer end.
    if (d->updatesDepth > 0 && --d->updatesDepth == 0)
        reloadData();
}

TableViewCell *TableView::dequeueReusableCellWithIdentifier(const QString &identifier)
{
    auto it = d->reuse.find(identifier);
    // nullptr when no cell of that identifier is waiting; the caller then has to create one.
    if (it == d->reuse.end() || it->isEmpty())
        return nullptr;
    // The most recently queued cell is handed out first.
    TableViewCell *cell = it->takeLast();
    cell->prepareForReuse();
    return cell;
}

int TableView::numberOfSections() const
{
    return d->geometry.numberOfSections();
}
int TableView::numberOfRowsInSection(int section) const
{
    return d->geometry.numberOfRowsInSection(section);
}

TableViewCell *TableView::cellForRowAtIndexPath(const IndexPath &indexPath) const
{
    return d->visible.value(indexPath);
}

IndexPath TableView::indexPathForCell(const TableViewCell *cell) const
{
    // Linear search over the visible cells; a cell off screen or in a reuse queue gives an invalid
    // path.
    for (auto it = d->visible.constBegin(); it != d->visible.constEnd(); ++it)
        if (it.value() == cell)
            return it.key();
    return IndexPath();
}

IndexPath TableView::indexPathForRowAtPoint(const QPointF &p) const
{
    return d->geometry.indexPathForRowAtPoint(p);
}

QList<TableViewCell *> TableView::visibleCells() const
{
    QList<TableViewCell *> out;
    const double top = contentOffset().y(), bottom = top + bounds().height();
    for (auto it = d->visible.constBegin(); it != d->visible.constEnd(); ++it) {
        const QRectF f = it.value()->frame();
        // Only cells overlapping the viewport count; a cell touching its edge does not. Example:
        // offset 100, height 400: a cell at 56 to 100 is left out.
        if (f.bottom() > top && f.top() < bottom)
            out.append(it.value());
    }
    return out;
}

QList<IndexPath> TableView::indexPathsForVisibleRows() const
{
    QList<IndexPath> out;
    for (TableViewCell *c : visibleCells())
        out.append(indexPathForCell(c));
    return out;
}

QRectF TableView::rectForRowAtIndexPath(const IndexPath &p) const
{
    return d->geometry.rectForRow(p);
}
QRectF TableView::rectForSection(int section) const
{
    return d->geometry.rectForSection(section);
}
QRectF TableView::rectForHeaderInSection(int section) const
{
    return d->geometry.rectForHeaderInSection(section);
}
QRectF TableView::rectForFooterInSection(int section) const
{
    return d->geometry.rectForFooterInSection(section);
}

View *TableView::headerViewForSection(int section) const
{
    return section >= 0 && section < d->sections.size() ? d->sections.at(section).headerView.data() : nullptr;
}

void TableView::selectRowAtIndexPath_animated_scrollPosition(const IndexPath &p, bool animated,
                                                             TableViewScrollPosition pos)
{
    // The previous row loses its highlight only if its cell is on screen; m_selected changes
    // whether or not the row is visible.
    if (m_selected.isValid() && m_selected != p)
        if (TableViewCell *c = cellForRowAtIndexPath(m_selected))
            c->setSelected_animated(false, false);
    m_selected = p;
    if (TableViewCell *c = cellForRowAtIndexPath(p))
        c->setSelected_animated(true, animated);
    if (pos != TableViewScrollPosition::None)
        scrollToRowAtIndexPath_atScrollPosition_animated(p, pos, animated);
}

void TableView::deselectRowAtIndexPath_animated(const IndexPath &p, bool animated)
{
    // Selection is cleared only when it is the path being deselected; the cell is unhighlighted
    // either way.
    if (m_selected == p)
        m_selected = IndexPath();
    TableViewCell *c = cellForRowAtIndexPath(p);
    if (!c)
        return;
    if (!animated) {
        c->setSelected_animated(false, false);
        return;
    }
    // The grey goes a moment later: one timer, owned by the table so that it dies with it.
    QPointer<TableViewCell> cell(c);
    auto *timer = new Timer(this);
    timer->scheduleWithTimeInterval(DeselectSeconds, false, [cell, timer] {
        if (cell)
            cell->setSelected_animated(false, false);
        timer->deleteLater();
    });
}

void TableView::scrollToRowAtIndexPath_atScrollPosition_animated(const IndexPath &p, TableViewScrollPosition pos,
                                                                 bool animated)
{
    const QRectF r = rectForRowAtIndexPath(p);
    if (r.isNull())
        return;
    double y = contentOffset().y();
    const double h = bounds().height();
    // A plain table's section header covers the top of what shows: the row goes below it.
    const double covered = m_style == TableViewStyle::Plain ? rectForHeaderInSection(p.section()).height() : 0;
    switch (pos) {
    case TableViewScrollPosition::Top: y = r.top() - covered; break;
    case TableViewScrollPosition::Middle: y = r.center().y() - h / 2; break;
    case TableViewScrollPosition::Bottom: y = r.bottom() - h; break;
    case TableViewScrollPosition::None:
        // None moves only as far as needed. Example: offset 0, height 400, row 380 to 424: the
        // bottom sticks out, so the offset becomes 24.
        if (r.top() - covered < y)
            y = r.top() - covered;
        else if (r.bottom() > y + h)
            y = r.bottom() - h;
        break;
    }
    const QPointF lo = minimumContentOffset(), hi = maximumContentOffset();
    // The target is clamped to the normal range so a scroll never ends overscrolled.
    setContentOffset_animated(QPointF(contentOffset().x(), qBound(lo.y(), y, hi.y())), animated);
}

void TableView::setEditing_animated(bool editing, bool)
{
    // The animated flag is not used; leaving edit mode closes any open delete button.
    m_editing = editing;
    if (!editing)
        hideDeleteButton();
}

void TableView::contentOffsetChanged()
{
    // Pinned headers are only placed while the geometry is current, and only plain tables pin
    // them.
    if (d->layoutValid && m_style == TableViewStyle::Plain)
        placeSectionHeaders();
    layoutVisibleRows();
}

void TableView::layoutSubviews()
{
    ScrollView::layoutSubviews();
    // Kept filling the table as it resizes, since it does not lie on the scrolling content.
    if (m_backgroundView)
        m_backgroundView->setFrame(bounds());
    // The geometry comes first: layoutVisibleRows places cells from it.
    rebuildLayout();
    layoutVisibleRows();
}

void TableView::drawRect(QPainter &p, const QRectF &rect)
{
    ScrollView::drawRect(p, rect);
}
