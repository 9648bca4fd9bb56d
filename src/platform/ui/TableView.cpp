#include "platform/ui/TableView.h"

#include "platform/foundation/Timer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Style.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/ViewInternals.h"

#include <QApplication>
#include <QMap>
#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr double SwipeThreshold = 12;
constexpr double DeselectSeconds = 0.3;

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
        if (m_style == TableViewStyle::Plain) {
            p.setFont(Font::boldSystemFontOfSize(st.headerFontSize + 1));
            p.setPen(QColor(0x33, 0x33, 0x33));
            p.drawText(rect.adjusted(15, 0, -15, 0), Qt::AlignLeft | Qt::AlignVCenter, m_title);
            return;
        }
        p.setFont(Font::systemFontOfSize(m_footer ? 13 : st.headerFontSize));
        p.setPen(st.groupedHeaderTextColor);
        const QString text = m_footer ? m_title : m_title.toUpper();
        if (m_footer)
            p.drawText(rect.adjusted(15, 6, -15, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
        else
            p.drawText(rect.adjusted(15, 0, -15, -7), Qt::AlignLeft | Qt::AlignBottom, text);
    }

private:
    QString m_title;
    TableViewStyle m_style;
    bool m_footer;
};
} // namespace

struct TableView::Private
{
    struct Section
    {
        double top = 0; // y of the header
        double headerHeight = 0, footerHeight = 0;
        QString headerTitle, footerTitle;
        QList<double> rowHeights;
        QList<double> rowTops;
        QPointer<View> headerView, footerView;
    };
    QList<Section> sections;
    double contentHeight = 0;
    QMap<IndexPath, TableViewCell *> visible;
    QHash<QString, QList<TableViewCell *>> reuse;
    bool layoutValid = false;

    // The touch in progress.
    QObject *pressTarget = nullptr;
    QPointF pressGlobal;
    IndexPath pressPath;
    bool swiping = false;
    bool pressOnControl = false;
    const QEvent *lastEvent = nullptr;
    quint64 lastStamp = 0;
    int lastType = 0;

    IndexPath deletePath;
    int updatesDepth = 0;
};

TableView::TableView(const QRectF &frame, TableViewStyle style) : ScrollView(frame), m_style(style), d(std::make_unique<Private>())
{
    const TableStyle &st = Style::standard().table;
    m_rowHeight = st.rowHeight;
    m_separatorColor = st.separatorColor;
    m_separatorInset = EdgeInsets::make(0, st.separatorInset, 0, 0);
    setBackgroundColor(style == TableViewStyle::Grouped ? st.groupedBackground : st.plainBackground);
    setAlwaysBounceVertical(true);
}

TableView::~TableView() = default;

void TableView::setDataSource(TableViewDataSource *ds)
{
    m_dataSource = ds;
    d->layoutValid = false;
    setNeedsLayout();
}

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

void TableView::setRowHeight(double h) { m_rowHeight = h; d->layoutValid = false; setNeedsLayout(); }
void TableView::setSectionHeaderHeight(double h) { m_sectionHeaderHeight = h; d->layoutValid = false; setNeedsLayout(); }
void TableView::setSectionFooterHeight(double h) { m_sectionFooterHeight = h; d->layoutValid = false; setNeedsLayout(); }
void TableView::setSeparatorStyle(TableViewCellSeparatorStyle s) { m_separatorStyle = s; layoutVisibleRows(); }
void TableView::setSeparatorColor(const QColor &c) { m_separatorColor = c; layoutVisibleRows(); }
void TableView::setSeparatorInset(const EdgeInsets &i) { m_separatorInset = i; layoutVisibleRows(); }
void TableView::setAllowsSelection(bool on) { m_allowsSelection = on; }

void TableView::setBackgroundView(View *v)
{
    if (!ViewInternals::replacePartView(m_backgroundView, v))
        return;
    if (v) {
        // Behind the scrolling content, not on it.
        v->setParent(this);
        v->lower();
        v->setFrame(bounds());
        if (!v->isHidden())
            v->QWidget::show();
    }
}

void TableView::setTableHeaderView(View *v) { setEdgeView(m_tableHeaderView, v); }
void TableView::setTableFooterView(View *v) { setEdgeView(m_tableFooterView, v); }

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
    const TableStyle &st = Style::standard().table;
    for (auto &s : d->sections) {
        if (s.headerView)
            s.headerView->deleteLater();
        if (s.footerView)
            s.footerView->deleteLater();
    }
    d->sections.clear();
    TableViewDataSource *ds = dataSource();
    TableViewDelegate *dg = delegate();
    const bool grouped = m_style == TableViewStyle::Grouped;
    double y = m_tableHeaderView ? m_tableHeaderView->frame().height() : 0;
    if (m_tableHeaderView)
        m_tableHeaderView->setFrame(QRectF(0, 0, bounds().width(), m_tableHeaderView->frame().height()));
    const int n = ds ? qMax(0, ds->numberOfSectionsInTableView(this)) : 0;
    for (int s = 0; s < n; ++s) {
        Private::Section sec;
        sec.headerTitle = ds->tableView_titleForHeaderInSection(this, s);
        sec.footerTitle = ds->tableView_titleForFooterInSection(this, s);
        View *hv = dg ? dg->tableView_viewForHeaderInSection(this, s) : nullptr;
        View *fv = dg ? dg->tableView_viewForFooterInSection(this, s) : nullptr;
        // Heights: the delegate's, else the table's, else the style's.
        double hh = dg ? dg->tableView_heightForHeaderInSection(this, s) : TableViewDelegate::AutomaticDimension;
        if (hh < 0 || (grouped && hh == 0))
            hh = m_sectionHeaderHeight >= 0 ? m_sectionHeaderHeight : -1;
        if (hh < 0) {
            if (grouped)
                hh = !sec.headerTitle.isEmpty() ? st.groupedTitleHeaderHeight : (s == 0 ? st.groupedHeaderHeight : st.groupedFooterHeight + 7.5);
            else
                hh = (!sec.headerTitle.isEmpty() || hv) ? st.plainHeaderHeight : 0;
        }
        double fh = dg ? dg->tableView_heightForFooterInSection(this, s) : TableViewDelegate::AutomaticDimension;
        if (fh < 0 || (grouped && fh == 0))
            fh = m_sectionFooterHeight >= 0 ? m_sectionFooterHeight : -1;
        if (fh < 0) {
            if (grouped)
                fh = !sec.footerTitle.isEmpty() ? 40 : st.groupedFooterHeight + 7.5;
            else
                fh = (!sec.footerTitle.isEmpty() || fv) ? st.plainHeaderHeight : 0;
        }
        sec.headerHeight = hh;
        sec.footerHeight = fh;
        sec.top = y;
        y += hh;
        const int rows = qMax(0, ds->tableView_numberOfRowsInSection(this, s));
        for (int r = 0; r < rows; ++r) {
            double rh = dg ? dg->tableView_heightForRowAtIndexPath(this, IndexPath::indexPathForRow_inSection(r, s))
                           : TableViewDelegate::AutomaticDimension;
            if (rh < 0)
                rh = m_rowHeight;
            sec.rowTops.append(y);
            sec.rowHeights.append(rh);
            y += rh;
        }
        y += fh;
        if (!hv && !sec.headerTitle.isEmpty())
            hv = new SectionTitleView(sec.headerTitle, m_style, false);
        if (!fv && !sec.footerTitle.isEmpty())
            fv = new SectionTitleView(sec.footerTitle, m_style, true);
        if (hv) {
            addSubview(hv);
            hv->setFrame(QRectF(0, sec.top, bounds().width(), hh));
            hv->setHidden(hh <= 0);
            sec.headerView = hv;
        }
        if (fv) {
            addSubview(fv);
            fv->setFrame(QRectF(0, y - fh, bounds().width(), fh));
            fv->setHidden(fh <= 0);
            sec.footerView = fv;
        }
        d->sections.append(sec);
    }
    if (m_tableFooterView) {
        m_tableFooterView->setFrame(QRectF(0, y, bounds().width(), m_tableFooterView->frame().height()));
        y += m_tableFooterView->frame().height();
    }
    d->contentHeight = y;
    d->layoutValid = true;
    setContentSize(QSizeF(bounds().width(), y));
}

void TableView::layoutVisibleRows()
{
    if (!d->layoutValid)
        return;
    TableViewDataSource *ds = dataSource();
    TableViewDelegate *dg = delegate();
    const double top = contentOffset().y() - 50;
    const double bottom = contentOffset().y() + bounds().height() + 50;
    const double width = bounds().width();
    const bool grouped = m_style == TableViewStyle::Grouped;
    // Rows that left the screen go to the reuse queues first, so that the data source
    // can have them back for the rows that come.
    for (auto it = d->visible.begin(); it != d->visible.end();) {
        const IndexPath p = it.key();
        bool keep = p.section() < d->sections.size() && p.row() < d->sections.at(p.section()).rowHeights.size();
        if (keep) {
            const auto &sec = d->sections.at(p.section());
            const double y = sec.rowTops.at(p.row());
            keep = y + sec.rowHeights.at(p.row()) >= top && y <= bottom;
        }
        if (!keep) {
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
    for (int s = 0; s < d->sections.size(); ++s) {
        const auto &sec = d->sections.at(s);
        for (int r = 0; r < sec.rowHeights.size(); ++r) {
            const double y = sec.rowTops.at(r), h = sec.rowHeights.at(r);
            if (y + h < top || y > bottom)
                continue;
            const IndexPath p = IndexPath::indexPathForRow_inSection(r, s);
            TableViewCell *cell = d->visible.value(p);
            if (!cell) {
                cell = ds->tableView_cellForRowAtIndexPath(this, p);
                if (!cell)
                    continue;
                for (auto &queue : d->reuse)
                    queue.removeAll(cell);
                d->visible.insert(p, cell);
                if (cell->superview() != this)
                    addSubview(cell);
                cell->setHidden(false);
                cell->setFrame(QRectF(0, y, width, h));
                cell->setSelected_animated(p == m_selected, false);
                if (dg)
                    dg->tableView_willDisplayCell_forRowAtIndexPath(this, cell, p);
            } else {
                cell->setFrame(QRectF(0, y, width, h));
            }
            cell->m_grouped = grouped;
            cell->m_groupedFirst = r == 0;
            cell->m_groupedLast = grouped && r == sec.rowHeights.size() - 1;
            cell->m_separatorInset = m_separatorInset.left;
            cell->m_separatorColor = m_separatorColor;
            cell->m_drawSeparator = m_separatorStyle != TableViewCellSeparatorStyle::None &&
                                    (grouped || r < sec.rowHeights.size() - 1 || s == d->sections.size() - 1);
            cell->update();
        }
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
    hideDeleteButton();
    if (m_selected.isValid())
        m_selected = IndexPath();
    for (auto it = d->visible.begin(); it != d->visible.end(); ++it) {
        it.value()->setHidden(true);
        d->reuse[it.value()->reuseIdentifier()].append(it.value());
    }
    d->visible.clear();
    rebuildLayout();
    // The offset stays where it was unless the content became shorter.
    const QPointF hi = maximumContentOffset();
    if (contentOffset().y() > hi.y() && !isDragging())
        setContentOffset(QPointF(contentOffset().x(), hi.y()));
    layoutVisibleRows();
}

void TableView::reloadRowsAtIndexPaths_withRowAnimation(const QList<IndexPath> &, TableViewRowAnimation) { reloadData(); }
void TableView::deleteRowsAtIndexPaths_withRowAnimation(const QList<IndexPath> &, TableViewRowAnimation) { if (!d->updatesDepth) reloadData(); }
void TableView::insertRowsAtIndexPaths_withRowAnimation(const QList<IndexPath> &, TableViewRowAnimation) { if (!d->updatesDepth) reloadData(); }
void TableView::reloadSections_withRowAnimation(const QList<int> &, TableViewRowAnimation) { reloadData(); }
void TableView::beginUpdates() { ++d->updatesDepth; }
void TableView::endUpdates()
{
    if (d->updatesDepth > 0 && --d->updatesDepth == 0)
        reloadData();
}

TableViewCell *TableView::dequeueReusableCellWithIdentifier(const QString &identifier)
{
    auto it = d->reuse.find(identifier);
    if (it == d->reuse.end() || it->isEmpty())
        return nullptr;
    TableViewCell *cell = it->takeLast();
    cell->prepareForReuse();
    return cell;
}

int TableView::numberOfSections() const { return d->sections.size(); }

int TableView::numberOfRowsInSection(int section) const
{
    return section >= 0 && section < d->sections.size() ? d->sections.at(section).rowHeights.size() : 0;
}

TableViewCell *TableView::cellForRowAtIndexPath(const IndexPath &indexPath) const { return d->visible.value(indexPath); }

IndexPath TableView::indexPathForCell(const TableViewCell *cell) const
{
    for (auto it = d->visible.constBegin(); it != d->visible.constEnd(); ++it)
        if (it.value() == cell)
            return it.key();
    return IndexPath();
}

IndexPath TableView::indexPathForRowAtPoint(const QPointF &p) const
{
    for (int s = 0; s < d->sections.size(); ++s) {
        const auto &sec = d->sections.at(s);
        for (int r = 0; r < sec.rowHeights.size(); ++r)
            if (p.y() >= sec.rowTops.at(r) && p.y() < sec.rowTops.at(r) + sec.rowHeights.at(r))
                return IndexPath::indexPathForRow_inSection(r, s);
    }
    return IndexPath();
}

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
    if (p.section() < 0 || p.section() >= d->sections.size())
        return QRectF();
    const auto &sec = d->sections.at(p.section());
    if (p.row() < 0 || p.row() >= sec.rowHeights.size())
        return QRectF();
    return QRectF(0, sec.rowTops.at(p.row()), bounds().width(), sec.rowHeights.at(p.row()));
}

QRectF TableView::rectForSection(int section) const
{
    if (section < 0 || section >= d->sections.size())
        return QRectF();
    const auto &sec = d->sections.at(section);
    double h = sec.headerHeight + sec.footerHeight;
    for (double r : sec.rowHeights)
        h += r;
    return QRectF(0, sec.top, bounds().width(), h);
}

QRectF TableView::rectForHeaderInSection(int section) const
{
    if (section < 0 || section >= d->sections.size())
        return QRectF();
    const auto &sec = d->sections.at(section);
    return QRectF(0, sec.top, bounds().width(), sec.headerHeight);
}

QRectF TableView::rectForFooterInSection(int section) const
{
    const QRectF s = rectForSection(section);
    if (s.isNull())
        return s;
    const double fh = d->sections.at(section).footerHeight;
    return QRectF(0, s.bottom() - fh, s.width(), fh);
}

View *TableView::headerViewForSection(int section) const
{
    return section >= 0 && section < d->sections.size() ? d->sections.at(section).headerView.data() : nullptr;
}

void TableView::selectRowAtIndexPath_animated_scrollPosition(const IndexPath &p, bool animated, TableViewScrollPosition pos)
{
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

void TableView::scrollToRowAtIndexPath_atScrollPosition_animated(const IndexPath &p, TableViewScrollPosition pos, bool animated)
{
    const QRectF r = rectForRowAtIndexPath(p);
    if (r.isNull())
        return;
    double y = contentOffset().y();
    const double h = bounds().height();
    switch (pos) {
    case TableViewScrollPosition::Top: y = r.top(); break;
    case TableViewScrollPosition::Middle: y = r.center().y() - h / 2; break;
    case TableViewScrollPosition::Bottom: y = r.bottom() - h; break;
    case TableViewScrollPosition::None:
        if (r.top() < y) y = r.top();
        else if (r.bottom() > y + h) y = r.bottom() - h;
        break;
    }
    const QPointF lo = minimumContentOffset(), hi = maximumContentOffset();
    setContentOffset_animated(QPointF(contentOffset().x(), qBound(lo.y(), y, hi.y())), animated);
}

void TableView::setEditing_animated(bool editing, bool)
{
    m_editing = editing;
    if (!editing)
        hideDeleteButton();
}

void TableView::contentOffsetChanged()
{
    layoutVisibleRows();
}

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
    hideDeleteButton();
    TableViewCell *cell = cellForRowAtIndexPath(p);
    if (!cell)
        return;
    TableViewDelegate *dg = delegate();
    const QString title = dg ? dg->tableView_titleForDeleteConfirmationButtonForRowAtIndexPath(this, p) : QStringLiteral("删除");
    cell->setShowingDeleteConfirmation(true, title);
    d->deletePath = p;
    auto *button = static_cast<Button *>(cell->m_deleteButton);
    button->removeAllActions();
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
    if (TableViewCell *cell = cellForRowAtIndexPath(d->deletePath))
        cell->setShowingDeleteConfirmation(false, QString());
    d->deletePath = IndexPath();
}

void TableView::handleTap(const QPointF &contentPoint)
{
    if (!m_allowsSelection)
        return;
    IndexPath p = indexPathForRowAtPoint(contentPoint);
    if (!p.isValid())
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
    const bool mine = w && (w == this || isAncestorOf(w)) && isVisibleOnScreen();
    if (!mine)
        return false;
    for (QWidget *p = w; p && p != this; p = p->parentWidget())
        if (qobject_cast<ScrollView *>(p))
            return false;
    auto *me = static_cast<QMouseEvent *>(event);
    const bool repeat = event == d->lastEvent && me->timestamp() == d->lastStamp && int(t) == d->lastType;
    if (repeat)
        return false;

    if (t == QEvent::MouseButtonPress) {
        // A recogniser may have taken the last release: nothing stays grey from it.
        if (d->pressPath.isValid())
            if (TableViewCell *c = cellForRowAtIndexPath(d->pressPath))
                c->setHighlighted_animated(false, false);
        d->pressTarget = watched;
        d->pressGlobal = me->globalPosition();
        const QPointF inContent = contentView()->pointFromGlobal(me->globalPosition());
        d->pressPath = indexPathForRowAtPoint(inContent);
        d->swiping = false;
        d->pressOnControl = false;
        for (QWidget *p = w; p && p != this; p = p->parentWidget())
            if (qobject_cast<Control *>(p))
                d->pressOnControl = true;
        // A touch anywhere but on the delete button puts the button away.
        if (d->deletePath.isValid() && !d->pressOnControl) {
            hideDeleteButton();
            d->pressPath = IndexPath();
            d->lastEvent = event; d->lastStamp = me->timestamp(); d->lastType = int(t);
            ScrollView::eventFilter(watched, event);
            return true;
        }
        if (d->pressPath.isValid() && !d->pressOnControl && m_allowsSelection)
            if (TableViewCell *c = cellForRowAtIndexPath(d->pressPath))
                if (c->selectionStyle() != TableViewCellSelectionStyle::None)
                    c->setHighlighted_animated(true, false);
        const bool r = ScrollView::eventFilter(watched, event);
        d->lastEvent = event; d->lastStamp = me->timestamp(); d->lastType = int(t);
        return r;
    }
    if (t == QEvent::MouseMove) {
        if (d->swiping) {
            d->lastEvent = event; d->lastStamp = me->timestamp(); d->lastType = int(t);
            return true;
        }
        const QPointF delta = me->globalPosition() - d->pressGlobal;
        if (!isDragging() && d->pressPath.isValid() && delta.x() < -SwipeThreshold && std::abs(delta.x()) > std::abs(delta.y()) * 1.5) {
            TableViewDataSource *ds = dataSource();
            TableViewDelegate *dg = delegate();
            const bool can = ds && ds->tableView_canEditRowAtIndexPath(this, d->pressPath) &&
                             (!dg || dg->tableView_editingStyleForRowAtIndexPath(this, d->pressPath) == TableViewCellEditingStyle::Delete);
            if (can) {
                if (TableViewCell *c = cellForRowAtIndexPath(d->pressPath))
                    c->setHighlighted_animated(false, false);
                d->swiping = true;
                showDeleteButton(d->pressPath);
                d->lastEvent = event; d->lastStamp = me->timestamp(); d->lastType = int(t);
                return true;
            }
        }
        if (std::abs(delta.y()) > 8 || std::abs(delta.x()) > 8)
            if (TableViewCell *c = cellForRowAtIndexPath(d->pressPath))
                c->setHighlighted_animated(false, false);
        const bool r = ScrollView::eventFilter(watched, event);
        d->lastEvent = event; d->lastStamp = me->timestamp(); d->lastType = int(t);
        return r;
    }
    // Release.
    const bool wasDrag = isDragging();
    const bool swiped = d->swiping;
    const IndexPath path = d->pressPath;
    const bool onControl = d->pressOnControl;
    const QPointF inContent = contentView()->pointFromGlobal(me->globalPosition());
    d->swiping = false;
    d->pressPath = IndexPath();
    if (path.isValid())
        if (TableViewCell *c = cellForRowAtIndexPath(path))
            c->setHighlighted_animated(false, false);
    bool r = ScrollView::eventFilter(watched, event);
    d->lastEvent = event; d->lastStamp = me->timestamp(); d->lastType = int(t);
    if (swiped)
        return true;
    if (!wasDrag && !r && !onControl && path.isValid() && indexPathForRowAtPoint(inContent) == path) {
        QPointer<TableView> self(this);
        handleTap(inContent);
        return self ? true : true;
    }
    return r;
}
