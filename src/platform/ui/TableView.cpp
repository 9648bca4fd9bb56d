/*
 * Implements a scrolling table that asks its data source and delegate for sections, rows, heights
 * and cells, lays them out with TableGeometry, and keeps only the rows near the viewport as
 * subviews. rebuildLayout() queries everything and places the section and table views.
 * layoutVisibleRows() then asks the data source for cells in range, parks cells that left in
 * per-identifier reuse queues, and sets each cell's grouping and separator flags. Scrolling calls
 * contentOffsetChanged(), which pins plain headers and refreshes rows. Mouse events come through
 * eventFilter(), which runs a small touch state machine for highlighting, tap-to-select and
 * swipe-to-delete while still passing events to ScrollView.
 */
#include "platform/ui/TableView.h"

#include "platform/foundation/Timer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Style.h"
#include "platform/ui/TableGeometry.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/ViewInternals.h"

#include <QApplication>
#include <QMap>
#include <QMouseEvent>
#include <QPainter>

#include <utility>

namespace {
// A swipe needs more than 12 points of leftward travel and 1.5 times more horizontal than vertical
// movement.
constexpr double SwipeThreshold = 12;
constexpr double TapSlop = 8; // a press that moves further is no longer a tap
// The delay before an animated deselection removes the grey.
constexpr double DeselectSeconds = 0.3;

// A section title drawn the way the style draws it: grey capitals near the bottom
// for grouped tables, a light grey band for plain ones.
class SectionTitleView : public View
{
public:
    // The view takes no touches itself. A plain table draws it as a solid band; a grouped one
    // leaves its background clear.
    SectionTitleView(const QString &title, TableViewStyle style, bool footer)
        : m_title(title), m_style(style), m_footer(footer)
    {
        setUserInteractionEnabled(false);
        if (style == TableViewStyle::Plain)
            setBackgroundColor(Style::standard().table.plainHeaderBackground);
    }

protected:
    // Footers are drawn as given, word-wrapped from the top. Headers are upper-cased and drawn on
    // one line near the bottom.
    void drawRect(QPainter &p, const QRectF &rect) override
    {
        const TableStyle &st = Style::standard().table;
        const double m = st.titleMargin;
        if (m_style == TableViewStyle::Plain) {
            p.setFont(Font::boldSystemFontOfSize(st.plainHeaderFontSize));
            p.setPen(st.plainHeaderTextColor);
            p.drawText(rect.adjusted(m, 0, -m, 0), Qt::AlignLeft | Qt::AlignVCenter, m_title);
            return;
        }
        p.setFont(Font::systemFontOfSize(m_footer ? st.groupedFooterFontSize : st.groupedHeaderFontSize));
        p.setPen(st.groupedHeaderTextColor);
        const QString text = m_footer ? m_title : m_title.toUpper();
        if (m_footer)
            p.drawText(rect.adjusted(m, 6, -m, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
        else
            p.drawText(rect.adjusted(m, 0, -m, -7), Qt::AlignLeft | Qt::AlignBottom, text);
    }

private:
    QString m_title;
    TableViewStyle m_style;
    bool m_footer;
};
} // namespace

struct TableView::Private
{
    // What the data source and delegate gave for a section besides its heights.
    struct Section
    {
        QString headerTitle, footerTitle;
        QPointer<View> headerView, footerView;
    };
    QList<Section> sections;
    TableGeometry geometry;
    // Cells currently placed, keyed by index path. A cell listed here is removed from every reuse
    // queue.
    QMap<IndexPath, TableViewCell *> visible;
    // Hidden cells waiting for dequeueReusableCellWithIdentifier(), grouped by their reuse
    // identifier.
    QHash<QString, QList<TableViewCell *>> reuse;
    // False until rebuildLayout() has run; layoutVisibleRows() does nothing while it is false.
    bool layoutValid = false;

    // The touch in progress. A press on a row may become a tap (select), a leftward
    // swipe (delete button) or a scroll; a press on a control in a cell is the
    // control's; a press while the delete button shows only puts it away.
    enum class Touch { Idle, OnRow, OnControl, Swiping, DismissingDelete };
    Touch touch = Touch::Idle;
    // Global press position, the origin for the swipe and tap-slop distances.
    QPointF pressGlobal;
    IndexPath pressPath;
    // The event last handled, with its timestamp and type, so that the same event offered again on
    // its way up is recognised.
    const QEvent *lastEvent = nullptr;
    quint64 lastStamp = 0;
    int lastType = 0;

    // The row showing the delete button; invalid when no button shows.
    IndexPath deletePath;
    // Nesting depth of beginUpdates(). Inserts and deletes wait until it returns to 0.
    int updatesDepth = 0;
};

// Row height, separators and background start from Style; a grouped table gets the grey
// background.
TableView::TableView(const QRectF &frame, TableViewStyle style)
    : ScrollView(frame), m_style(style), d(std::make_unique<Private>())
{
    const TableStyle &st = Style::standard().table;
    m_rowHeight = st.rowHeight;
    m_separatorColor = st.separatorColor;
    m_separatorInset = EdgeInsets::make(0, st.separatorInset, 0, 0);
    setBackgroundColor(style == TableViewStyle::Grouped ? st.groupedBackground : st.plainBackground);
    setAlwaysBounceVertical(true);
}

TableView::~TableView() = default;

// Each of these setters marks the geometry stale and asks for layout, so rebuildLayout() runs on
// the next layoutSubviews().
void TableView::setDataSource(TableViewDataSource *ds)
{
    m_dataSource = ds;
    d->layoutValid = false;
    setNeedsLayout();
}

// The delegate is stored in ScrollView. A stored delegate that is not a TableViewDelegate reads
// back as null.
TableViewDelegate *TableView::delegate() const
{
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
// Separator settings only change drawing, so the visible rows are refreshed without rebuilding the
// geometry.
void TableView::setSeparatorStyle(TableViewCellSeparatorStyle s)
{
    m_separatorStyle = s;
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

// When replacePartView() reports no change, nothing else happens.
void TableView::setBackgroundView(View *v)
{
    if (!ViewInternals::replacePartView(m_backgroundView, v))
        return;
    if (v) {
        // Behind the scrolling content, not on it.
        v->setParent(this);
        v->lower();
        // Sized to the bounds here, and again on each layoutSubviews().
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

// The old view is deleted later unless it is the same view. The layout is rebuilt at once because
// a header's height shifts every row below it.
void TableView::setEdgeView(View *&slot, View *v)
{
    if (slot && slot != v)
        slot->deleteLater();
    slot = v;
    if (v)
        addSubview(v);
    d->layoutValid = false;
    rebuildLayout();
    layoutVisibleRows();
}

// ---- the layout of sections and rows ----

void TableView::rebuildLayout()
{
    // Every section view from the previous build, delegate-supplied or not, is scheduled for
    // deletion, so each rebuild needs fresh views.
    for (auto &s : d->sections) {
        if (s.headerView)
            s.headerView->deleteLater();
        if (s.footerView)
            s.footerView->deleteLater();
    }
    d->sections.clear();
    TableViewDataSource *ds = dataSource();
    TableViewDelegate *dg = delegate();
    const double width = bounds().width();
    const double automatic = TableViewDelegate::AutomaticDimension;
    QList<TableGeometry::Section> heights;
    // Negative counts clamp to 0, and no data source means no sections.
    const int n = ds ? qMax(0, ds->numberOfSectionsInTableView(this)) : 0;
    for (int s = 0; s < n; ++s) {
        Private::Section sec;
        sec.headerTitle = ds->tableView_titleForHeaderInSection(this, s);
        sec.footerTitle = ds->tableView_titleForFooterInSection(this, s);
        View *hv = dg ? dg->tableView_viewForHeaderInSection(this, s) : nullptr;
        View *fv = dg ? dg->tableView_viewForFooterInSection(this, s) : nullptr;
        TableGeometry::Section h;
        // The delegate's answer, or AutomaticDimension without a delegate, is resolved by
        // TableGeometry against the table default and against whether a title or a view exists.
        h.headerHeight =
            TableGeometry::headerHeight(m_style, s, dg ? dg->tableView_heightForHeaderInSection(this, s) : automatic,
                                        m_sectionHeaderHeight, !sec.headerTitle.isEmpty(), hv);
        h.footerHeight =
            TableGeometry::footerHeight(m_style, dg ? dg->tableView_heightForFooterInSection(this, s) : automatic,
                                        m_sectionFooterHeight, !sec.footerTitle.isEmpty(), fv);
        const int rows = qMax(0, ds->tableView_numberOfRowsInSection(this, s));
        for (int r = 0; r < rows; ++r) {
            const IndexPath p = IndexPath::indexPathForRow_inSection(r, s);
            h.rowHeights.append(
                TableGeometry::rowHeight(dg ? dg->tableView_heightForRowAtIndexPath(this, p) : automatic, m_rowHeight));
        }
        // A drawn title view is made only when there is no custom view and the title is not empty.
        if (!hv && !sec.headerTitle.isEmpty())
            hv = new SectionTitleView(sec.headerTitle, m_style, false);
        if (!fv && !sec.footerTitle.isEmpty())
            fv = new SectionTitleView(sec.footerTitle, m_style, true);
        sec.headerView = hv;
        sec.footerView = fv;
        heights.append(h);
        d->sections.append(sec);
    }
    // The table header and footer keep their own heights; only their widths and positions are set.
    const double headerHeight = m_tableHeaderView ? m_tableHeaderView->frame().height() : 0;
    const double footerHeight = m_tableFooterView ? m_tableFooterView->frame().height() : 0;
    d->geometry = TableGeometry(width, headerHeight, heights, footerHeight);
    placeViews();
    d->layoutValid = true;
    // The content is exactly as wide as the table, so only vertical scrolling has room.
    setContentSize(QSizeF(width, d->geometry.contentHeight()));
}

// Puts the table's own views and the section views where the geometry says.
void TableView::placeViews()
{
    const TableGeometry &g = d->geometry;
    if (m_tableHeaderView)
        m_tableHeaderView->setFrame(QRectF(0, 0, g.width(), m_tableHeaderView->frame().height()));
    for (int s = 0; s < d->sections.size(); ++s) {
        const Private::Section &sec = d->sections.at(s);
        // A header's frame is set in placeSectionHeaders(), since in a plain table it depends on
        // the offset.
        if (View *hv = sec.headerView) {
            const QRectF r = g.rectForHeaderInSection(s);
            addSubview(hv);
            // Zero-height section views are hidden rather than removed.
            hv->setHidden(r.height() <= 0);
        }
        if (View *fv = sec.footerView) {
            const QRectF r = g.rectForFooterInSection(s);
            addSubview(fv);
            fv->setFrame(r);
            fv->setHidden(r.height() <= 0);
        }
    }
    if (m_tableFooterView)
        m_tableFooterView->setFrame(g.rectForTableFooter());
    placeSectionHeaders();
}

// A plain table keeps the header of the section passing the top at the top; a grouped
// one scrolls its headers with the rows.
void TableView::placeSectionHeaders()
{
    const TableGeometry &g = d->geometry;
    // The visible top edge below the inset, where plain headers stick.
    const double top = contentOffset().y() + contentInset().top;
    for (int s = 0; s < d->sections.size(); ++s) {
        if (View *hv = d->sections.at(s).headerView)
            hv->setFrame(m_style == TableViewStyle::Plain ? g.rectForPinnedHeaderInSection(s, top)
                                                          : g.rectForHeaderInSection(s));
    }
}

// The row a touch at a content point is on; none where a plain table's header covers it.
IndexPath TableView::rowUnderTouch(const QPointF &contentPoint) const
{
    // Plain headers float over rows, so a touch on one selects nothing.
    if (m_style == TableViewStyle::Plain) {
        for (const Private::Section &sec : d->sections)
            if (sec.headerView && !sec.headerView->isHidden() && sec.headerView->frame().contains(contentPoint))
                return IndexPath();
    }
    return indexPathForRowAtPoint(contentPoint);
}

void TableView::layoutVisibleRows()
{
    if (!d->layoutValid)
        return;
    TableViewDataSource *ds = dataSource();
    TableViewDelegate *dg = delegate();
    const TableGeometry &g = d->geometry;
    // A margin beyond the edges, so that a row is ready as it scrolls in.
    const double top = contentOffset().y() - 50;
    const double bottom = contentOffset().y() + bounds().height() + 50;
    const QList<IndexPath> wanted = g.indexPathsForRowsBetween(top, bottom);
    const bool grouped = m_style == TableViewStyle::Grouped;
    // Rows that left the screen go to the reuse queues first, so that the data source
    // can have them back for the rows that come.
    for (auto it = d->visible.begin(); it != d->visible.end();) {
        if (!wanted.contains(it.key())) {
            TableViewCell *c = it.value();
            c->setHidden(true);
            d->reuse[c->reuseIdentifier()].append(c);
            it = d->visible.erase(it);
        } else {
            ++it;
        }
    }
    if (!ds)
        return;
    for (const IndexPath &p : wanted) {
        const QRectF frame = g.rectForRow(p);
        TableViewCell *cell = d->visible.value(p);
        if (!cell) {
            // A cell the data source took back from a queue is removed from every queue so it
            // cannot be handed out twice.
            cell = ds->tableView_cellForRowAtIndexPath(this, p);
            if (!cell)
                continue;
            for (auto &queue : d->reuse)
                queue.removeAll(cell);
            d->visible.insert(p, cell);
            // New cells become subviews; recycled ones already are.
            if (cell->superview() != this)
                addSubview(cell);
            cell->setHidden(false);
            cell->setFrame(frame);
            // The data source has just set its texts: place its parts now, even when
            // the frame kept its size.
            cell->setNeedsLayout();
            cell->layoutIfNeeded();
            // The selection is restored without animation, since a recycled cell may carry another
            // row's state.
            cell->setSelected_animated(p == m_selected, false);
            if (dg)
                dg->tableView_willDisplayCell_forRowAtIndexPath(this, cell, p);
        } else {
            // A cell already shown only moves, because a rebuild may have shifted its row.
            cell->setFrame(frame);
        }
        const int rows = g.numberOfRowsInSection(p.section());
        const bool lastInSection = p.row() == rows - 1;
        cell->m_grouped = grouped;
        // The first-row flag is set in plain tables too; only the last-row flag is limited to
        // grouped tables.
        cell->m_groupedFirst = p.row() == 0;
        cell->m_groupedLast = grouped && lastInSection;
        cell->m_separatorInset = m_separatorInset.left;
        cell->m_separatorColor = m_separatorColor;
        // In a plain table, the last row of each section has no separator except in the final
        // section. With 3 sections, the last row of section 1 has none, and the last row of
        // section 2 draws one.
        cell->m_drawSeparator = m_separatorStyle != TableViewCellSeparatorStyle::None
                                && (grouped || !lastInSection || p.section() == g.numberOfSections() - 1);
        cell->update();
    }
    // Section views lie above the cells.
    for (const auto &sec : d->sections) {
        if (sec.headerView)
            sec.headerView->raise();
        if (sec.footerView)
            sec.footerView->raise();
    }
}

void TableView::reloadData()
{
    // The selection is dropped without delegate callbacks.
    hideDeleteButton();
    if (m_selected.isValid())
        m_selected = IndexPath();
    // Every cell goes to the reuse queues so the data source can dequeue them back for the new
    // rows.
    for (auto it = d->visible.begin(); it != d->visible.end(); ++it) {
        it.value()->setHidden(true);
        d->reuse[it.value()->reuseIdentifier()].append(it.value());
    }
    d->visible.clear();
    rebuildLayout();
    // The offset stays where it was unless the content became shorter.
    const QPointF hi = maximumContentOffset();
    // The offset is clamped only when not dragging, so a scroll under the finger is not yanked.
    if (contentOffset().y() > hi.y() && !isDragging())
        setContentOffset(QPointF(contentOffset().x(), hi.y()));
    layoutVisibleRows();
}

// Row-level and section-level updates rebuild the whole table and ignore the animation. Only
// inserts and deletes wait for endUpdates().
void TableView::reloadRowsAtIndexPaths_withRowAnimation(const QList<IndexPath> &, TableViewRowAnimation)
{
    reloadData();
}
void TableView::deleteRowsAtIndexPaths_withRowAnimation(const QList<IndexPath> &, TableViewRowAnimation)
{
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
    // An endUpdates() without a matching begin is ignored.
    if (d->updatesDepth > 0 && --d->updatesDepth == 0)
        reloadData();
}

// Takes the most recently parked cell, after prepareForReuse(); returns null when the queue is
// empty or unknown.
TableViewCell *TableView::dequeueReusableCellWithIdentifier(const QString &identifier)
{
    auto it = d->reuse.find(identifier);
    if (it == d->reuse.end() || it->isEmpty())
        return nullptr;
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

// Only rows in the visible map, which includes the 50-point margin, have a cell; other rows give
// null.
TableViewCell *TableView::cellForRowAtIndexPath(const IndexPath &indexPath) const
{
    return d->visible.value(indexPath);
}

// A linear scan of the visible map; a cell that is not placed gives an invalid path.
IndexPath TableView::indexPathForCell(const TableViewCell *cell) const
{
    for (auto it = d->visible.constBegin(); it != d->visible.constEnd(); ++it)
        if (it.value() == cell)
            return it.key();
    return IndexPath();
}

IndexPath TableView::indexPathForRowAtPoint(const QPointF &p) const
{
    return d->geometry.indexPathForRowAtPoint(p);
}

// Unlike the visible map, this keeps only cells that overlap the bounds, leaving out the margin
// rows.
QList<TableViewCell *> TableView::visibleCells() const
{
    QList<TableViewCell *> out;
    const double top = contentOffset().y(), bottom = top + bounds().height();
    for (auto it = d->visible.constBegin(); it != d->visible.constEnd(); ++it) {
        const QRectF f = it.value()->frame();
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
    // Null when the section is out of range or its view is gone.
    return section >= 0 && section < d->sections.size() ? d->sections.at(section).headerView.data() : nullptr;
}

void TableView::selectRowAtIndexPath_animated_scrollPosition(const IndexPath &p, bool animated,
                                                             TableViewScrollPosition pos)
{
    // The previous cell is deselected at once, with no delegate callbacks.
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
    // The selection clears even when the row has no cell on screen.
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
    // Parented to the table, so a pending deselection dies with it; the QPointer skips a cell that
    // is already gone.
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
    // A null rect means the geometry has no such row, so there is nothing to scroll to.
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
    // Scrolls by the least amount that shows the whole row. With offset 0, height 400 and a row
    // spanning 420 to 464, y becomes 64.
    case TableViewScrollPosition::None:
        if (r.top() - covered < y)
            y = r.top() - covered;
        else if (r.bottom() > y + h)
            y = r.bottom() - h;
        break;
    }
    const QPointF lo = minimumContentOffset(), hi = maximumContentOffset();
    // The target is clamped to the scrollable range, so rows near the ends may not reach the
    // requested position.
    setContentOffset_animated(QPointF(contentOffset().x(), qBound(lo.y(), y, hi.y())), animated);
}

// The animation flag is ignored; leaving editing puts away any delete button.
void TableView::setEditing_animated(bool editing, bool)
{
    m_editing = editing;
    if (!editing)
        hideDeleteButton();
}

// Only plain headers depend on the offset; grouped ones scroll with the content.
void TableView::contentOffsetChanged()
{
    if (d->layoutValid && m_style == TableViewStyle::Plain)
        placeSectionHeaders();
    layoutVisibleRows();
}

// Every layout pass rebuilds the whole geometry and queries the data source again.
void TableView::layoutSubviews()
{
    ScrollView::layoutSubviews();
    if (m_backgroundView)
        m_backgroundView->setFrame(bounds());
    rebuildLayout();
    layoutVisibleRows();
}

void TableView::drawRect(QPainter &p, const QRectF &rect)
{
    ScrollView::drawRect(p, rect);
}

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
    // Treats the cell's delete button as a Button.
    auto *button = static_cast<Button *>(cell->m_deleteButton);
    // Actions left on a recycled cell's button are removed before the new one is added.
    button->removeAllActions();
    // The table or the cell may be gone when the button fires, and the row is looked up at tap
    // time because rows may have moved since.
    QPointer<TableView> self(this);
    QPointer<TableViewCell> guard(cell);
    button->addAction(ControlEvent::TouchUpInside, [self, guard] {
        if (!self || !guard)
            return;
        const IndexPath path = self->indexPathForCell(guard);
        // The button is hidden before the commit, so the data source can reload freely.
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
    if (TableViewCell *cell = cellForRowAtIndexPath(d->deletePath))
        cell->setShowingDeleteConfirmation(false, QString());
    d->deletePath = IndexPath();
}

void TableView::handleTap(const QPointF &contentPoint)
{
    activateRowAtIndexPath(indexPathForRowAtPoint(contentPoint));
}

// The delegate may redirect the selection or veto it by returning an invalid path. Any delegate
// call may destroy the table, hence the self checks.
void TableView::activateRowAtIndexPath(const IndexPath &path)
{
    IndexPath p = path;
    if (!m_allowsSelection || !p.isValid())
        return;
    QPointer<TableView> self(this);
    TableViewDelegate *dg = delegate();
    if (dg) {
        p = dg->tableView_willSelectRowAtIndexPath(this, p);
        if (!self || !p.isValid())
            return;
    }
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
    // Read again because the callbacks may have replaced the delegate.
    if ((dg = delegate()))
        dg->tableView_didSelectRowAtIndexPath(this, p);
}

bool TableView::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type t = event->type();
    // Events other than mouse events go straight to ScrollView.
    if (t != QEvent::MouseButtonPress && t != QEvent::MouseMove && t != QEvent::MouseButtonRelease)
        return ScrollView::eventFilter(watched, event);
    // While the scroll view sends its cancel, events pass through untouched.
    if (isSendingCancel())
        return false;
    auto *w = qobject_cast<QWidget *>(watched);
    // Only events on this table or inside it, while it is on screen.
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
    // Only events the table has handled are recorded, so a repeat of one can be recognised.
    const bool r = ScrollView::eventFilter(target, e);
    d->lastEvent = e;
    d->lastStamp = e->timestamp();
    d->lastType = int(e->type());
    return r;
}

// The event is consumed, and the scroll view never sees it.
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
    // The start of a touch: it is on a control if any widget between the target and the table is a
    // Control, and otherwise on a row.
    d->pressGlobal = e->globalPosition();
    d->pressPath = rowUnderTouch(contentView()->pointFromGlobal(e->globalPosition()));
    d->touch = Private::Touch::OnRow;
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
    // Highlighting needs selection to be allowed and a cell whose selection style is not None.
    if (d->touch == Private::Touch::OnRow && m_allowsSelection)
        if (TableViewCell *c = cellForRowAtIndexPath(d->pressPath))
            if (c->selectionStyle() != TableViewCellSelectionStyle::None)
                c->setHighlighted_animated(true, false);
    return passToScrollView(target, e);
}

bool TableView::touchMoved(QWidget *target, QMouseEvent *e)
{
    // Once swiping, every move is swallowed so the table does not scroll.
    if (d->touch == Private::Touch::Swiping)
        return swallow(e);
    const QPointF delta = e->globalPosition() - d->pressGlobal;
    // With dx -20 and dy 10 the move counts as leftward (20 > 15); with dx -20 and dy 14 it does
    // not (20 < 21).
    const bool leftward = delta.x() < -SwipeThreshold && std::abs(delta.x()) > std::abs(delta.y()) * 1.5;
    const bool onRow = d->touch == Private::Touch::OnRow || d->touch == Private::Touch::OnControl;
    // If the scroll view has already begun dragging, no swipe starts.
    if (onRow && leftward && !isDragging() && canSwipeToDelete(d->pressPath)) {
        setRowHighlighted(d->pressPath, false);
        d->touch = Private::Touch::Swiping;
        showDeleteButton(d->pressPath);
        return swallow(e);
    }
    // Moving beyond the slop only removes the grey; the release can still select the row if it
    // lands on it without a drag.
    if (std::abs(delta.y()) > TapSlop || std::abs(delta.x()) > TapSlop)
        setRowHighlighted(d->pressPath, false);
    return passToScrollView(target, e);
}

bool TableView::touchEnded(QWidget *target, QMouseEvent *e)
{
    // Read before the release reaches the scroll view, which may end the drag.
    const bool wasDrag = isDragging();
    // The touch state resets before any callbacks, so a reentrant event starts from Idle.
    const Private::Touch touch = std::exchange(d->touch, Private::Touch::Idle);
    const IndexPath path = std::exchange(d->pressPath, IndexPath());
    const QPointF inContent = contentView()->pointFromGlobal(e->globalPosition());
    setRowHighlighted(path, false);
    // A true result means the scroll view consumed the release, which rules out a tap.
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
