#include "platform/ui/lists/TableView.h"

#include "platform/ui/core/Font.h"
#include "platform/ui/core/Style.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/lists/TableViewPrivate.h"

#include <QPainter>

namespace {
// A section title drawn the way the style draws it: grey capitals near the bottom
// for grouped tables, a light grey band for plain ones.
class SectionTitleView : public View
{
public:
    SectionTitleView(const QString &title, TableViewStyle style, bool footer)
        : m_title(title), m_style(style), m_footer(footer)
    {
        setUserInteractionEnabled(false);
        if (style == TableViewStyle::Plain)
            setBackgroundColor(Style::standard().table.plainHeaderBackground);
    }

protected:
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

// ---- the layout of sections and rows ----

void TableView::rebuildLayout()
{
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
    const int n = ds ? qMax(0, ds->numberOfSectionsInTableView(this)) : 0;
    for (int s = 0; s < n; ++s) {
        Private::Section sec;
        sec.headerTitle = ds->tableView_titleForHeaderInSection(this, s);
        sec.footerTitle = ds->tableView_titleForFooterInSection(this, s);
        View *hv = dg ? dg->tableView_viewForHeaderInSection(this, s) : nullptr;
        View *fv = dg ? dg->tableView_viewForFooterInSection(this, s) : nullptr;
        TableGeometry::Section h;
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
        if (!hv && !sec.headerTitle.isEmpty())
            hv = new SectionTitleView(sec.headerTitle, m_style, false);
        if (!fv && !sec.footerTitle.isEmpty())
            fv = new SectionTitleView(sec.footerTitle, m_style, true);
        sec.headerView = hv;
        sec.footerView = fv;
        heights.append(h);
        d->sections.append(sec);
    }
    const double headerHeight = m_tableHeaderView ? m_tableHeaderView->frame().height() : 0;
    const double footerHeight = m_tableFooterView ? m_tableFooterView->frame().height() : 0;
    d->geometry = TableGeometry(width, headerHeight, heights, footerHeight);
    placeViews();
    d->layoutValid = true;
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
        if (View *hv = sec.headerView) {
            const QRectF r = g.rectForHeaderInSection(s);
            addSubview(hv);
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
    if (m_style == TableViewStyle::Plain) {
        for (const Private::Section &sec : d->sections)
            if (sec.headerView && !sec.headerView->isHidden() && sec.headerView->frame().contains(contentPoint))
                return IndexPath();
    }
    return indexPathForRowAtPoint(contentPoint);
}

// Rows that left the screen go to the reuse queues first, so that the data source can
// have them back for the rows that come.
void TableView::recycleRowsBeyond(const QList<IndexPath> &wanted)
{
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
}

// Asks the data source for the cell of a row coming on screen; nullptr when it gives none.
TableViewCell *TableView::bringInCell(const IndexPath &p, const QRectF &frame)
{
    TableViewCell *cell = dataSource()->tableView_cellForRowAtIndexPath(this, p);
    if (!cell)
        return nullptr;
    for (auto &queue : d->reuse)
        queue.removeAll(cell);
    d->visible.insert(p, cell);
    if (cell->superview() != this)
        addSubview(cell);
    cell->setHidden(false);
    cell->setFrame(frame);
    // The data source has just set its texts: place its parts now, even when the frame
    // kept its size.
    cell->setNeedsLayout();
    cell->layoutIfNeeded();
    cell->setSelected_animated(p == m_selected, false);
    if (TableViewDelegate *dg = delegate())
        dg->tableView_willDisplayCell_forRowAtIndexPath(this, cell, p);
    return cell;
}

// Where a row lies in its section decides its corners and its separator.
void TableView::markCellPlace(TableViewCell *cell, const IndexPath &p)
{
    const TableGeometry &g = d->geometry;
    const bool grouped = m_style == TableViewStyle::Grouped;
    const bool lastInSection = p.row() == g.numberOfRowsInSection(p.section()) - 1;
    cell->m_grouped = grouped;
    cell->m_groupedFirst = p.row() == 0;
    cell->m_groupedLast = grouped && lastInSection;
    cell->m_separatorInset = m_separatorInset.left;
    cell->m_separatorColor = m_separatorColor;
    cell->m_drawSeparator = m_separatorStyle != TableViewCellSeparatorStyle::None
                            && (grouped || !lastInSection || p.section() == g.numberOfSections() - 1);
    cell->update();
}

void TableView::layoutVisibleRows()
{
    if (!d->layoutValid)
        return;
    const TableGeometry &g = d->geometry;
    // A margin beyond the edges, so that a row is ready as it scrolls in.
    const double top = contentOffset().y() - 50;
    const double bottom = contentOffset().y() + bounds().height() + 50;
    const QList<IndexPath> wanted = g.indexPathsForRowsBetween(top, bottom);
    recycleRowsBeyond(wanted);
    if (!dataSource())
        return;
    for (const IndexPath &p : wanted) {
        const QRectF frame = g.rectForRow(p);
        TableViewCell *cell = d->visible.value(p);
        if (cell)
            cell->setFrame(frame);
        else if (!(cell = bringInCell(p, frame)))
            continue;
        markCellPlace(cell, p);
    }
    // Section views lie above the cells.
    for (const auto &sec : d->sections) {
        if (sec.headerView)
            sec.headerView->raise();
        if (sec.footerView)
            sec.footerView->raise();
    }
}
