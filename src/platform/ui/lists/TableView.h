// A table: rows in sections, plain or grouped, asked of a data source and a delegate
// the phone's way. Only the rows on screen have cells; a cell that scrolls away goes
// to the reuse queue of its identifier (dequeueReusableCellWithIdentifier).
//
// A tap selects a row (tableView_didSelectRowAtIndexPath); a leftward drag over a row
// whose data source allows editing shows a delete button, whose tap reports
// tableView_commitEditingStyle_forRowAtIndexPath with the delete style. Views added
// with addSubview lie on the scrolling content and scroll with it. Heights of -1
// (AutomaticDimension) mean "the table's own".
#pragma once

#include "platform/ui/lists/IndexPath.h"
#include "platform/ui/lists/ScrollView.h"

class TableView;
class TableViewCell;

class TableViewDataSource
{
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSectionsInTableView(TableView *tableView) { return 1; }
    virtual int tableView_numberOfRowsInSection(TableView *tableView, int section) = 0;
    virtual TableViewCell *tableView_cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) = 0;
    virtual QString tableView_titleForHeaderInSection(TableView *tableView, int section) { return QString(); }
    virtual QString tableView_titleForFooterInSection(TableView *tableView, int section) { return QString(); }
    // Rows the customer may delete by swipe. The default allows none: a data source that
    // implements commit-editing answers true here for its deletable rows.
    virtual bool tableView_canEditRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) { return false; }
    virtual void tableView_commitEditingStyle_forRowAtIndexPath(TableView *tableView, TableViewCellEditingStyle style,
                                                                const IndexPath &indexPath)
    {
    }
};

class TableViewDelegate : public ScrollViewDelegate
{
public:
    static constexpr double AutomaticDimension = -1;

    virtual double tableView_heightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
    {
        return AutomaticDimension;
    }
    virtual double tableView_heightForHeaderInSection(TableView *tableView, int section) { return AutomaticDimension; }
    virtual double tableView_heightForFooterInSection(TableView *tableView, int section) { return AutomaticDimension; }
    // Returned views become the table's (it deletes them when it no longer needs them).
    virtual View *tableView_viewForHeaderInSection(TableView *tableView, int section) { return nullptr; }
    virtual View *tableView_viewForFooterInSection(TableView *tableView, int section) { return nullptr; }
    virtual void tableView_willDisplayCell_forRowAtIndexPath(TableView *tableView, TableViewCell *cell,
                                                             const IndexPath &indexPath)
    {
    }
    // Return the path to select, or an invalid IndexPath to select nothing.
    virtual IndexPath tableView_willSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
    {
        return indexPath;
    }
    virtual void tableView_didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) {}
    virtual void tableView_didDeselectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) {}
    virtual void tableView_accessoryButtonTappedForRowWithIndexPath(TableView *tableView, const IndexPath &indexPath) {}
    virtual TableViewCellEditingStyle tableView_editingStyleForRowAtIndexPath(TableView *tableView,
                                                                              const IndexPath &indexPath)
    {
        return TableViewCellEditingStyle::Delete;
    }
    virtual QString tableView_titleForDeleteConfirmationButtonForRowAtIndexPath(TableView *tableView,
                                                                                const IndexPath &indexPath)
    {
        return QStringLiteral("删除");
    }
};

class TableView : public ScrollView
{
    Q_OBJECT
public:
    explicit TableView(const QRectF &frame = QRectF(), TableViewStyle style = TableViewStyle::Plain);
    ~TableView() override;

    TableViewStyle style() const { return m_style; }
    TableViewDataSource *dataSource() const { return m_dataSource.get(); }
    void setDataSource(TableViewDataSource *ds);
    TableViewDelegate *delegate() const;
    void setDelegate(TableViewDelegate *d);

    double rowHeight() const { return m_rowHeight; }
    void setRowHeight(double h);
    double sectionHeaderHeight() const { return m_sectionHeaderHeight; }
    void setSectionHeaderHeight(double h);
    double sectionFooterHeight() const { return m_sectionFooterHeight; }
    void setSectionFooterHeight(double h);
    TableViewCellSeparatorStyle separatorStyle() const { return m_separatorStyle; }
    void setSeparatorStyle(TableViewCellSeparatorStyle s);
    QColor separatorColor() const { return m_separatorColor; }
    void setSeparatorColor(const QColor &c);
    EdgeInsets separatorInset() const { return m_separatorInset; }
    void setSeparatorInset(const EdgeInsets &i);
    View *backgroundView() const { return m_backgroundView; }
    void setBackgroundView(View *v); // nullptr: none (the table's background colour shows)
    View *tableHeaderView() const { return m_tableHeaderView; }
    void setTableHeaderView(View *v);
    View *tableFooterView() const { return m_tableFooterView; }
    void setTableFooterView(View *v);
    bool allowsSelection() const { return m_allowsSelection; }
    void setAllowsSelection(bool on);

    // Asks the data source again for everything and rebuilds the visible rows.
    void reloadData();
    void reloadRowsAtIndexPaths_withRowAnimation(const QList<IndexPath> &paths, TableViewRowAnimation a);
    void deleteRowsAtIndexPaths_withRowAnimation(const QList<IndexPath> &paths, TableViewRowAnimation a);
    void insertRowsAtIndexPaths_withRowAnimation(const QList<IndexPath> &paths, TableViewRowAnimation a);
    void reloadSections_withRowAnimation(const QList<int> &sections, TableViewRowAnimation a);
    void beginUpdates();
    void endUpdates();

    TableViewCell *dequeueReusableCellWithIdentifier(const QString &identifier);
    int numberOfSections() const;
    int numberOfRowsInSection(int section) const;
    // The visible cell of a row, else nullptr.
    TableViewCell *cellForRowAtIndexPath(const IndexPath &indexPath) const;
    IndexPath indexPathForCell(const TableViewCell *cell) const; // invalid when not visible
    // What a tap on the row does: will-select, the earlier row deselected, did-select.
    void activateRowAtIndexPath(const IndexPath &path);
    IndexPath indexPathForRowAtPoint(const QPointF &contentPoint) const;
    QList<TableViewCell *> visibleCells() const;
    QList<IndexPath> indexPathsForVisibleRows() const;
    QRectF rectForRowAtIndexPath(const IndexPath &indexPath) const; // in content coordinates
    QRectF rectForSection(int section) const;
    QRectF rectForHeaderInSection(int section) const;
    QRectF rectForFooterInSection(int section) const;
    View *headerViewForSection(int section) const; // the visible header view, else nullptr

    IndexPath indexPathForSelectedRow() const { return m_selected; }
    void selectRowAtIndexPath_animated_scrollPosition(const IndexPath &p, bool animated, TableViewScrollPosition pos);
    // With animation the highlight fades out over a moment (on the foundation's Timer).
    void deselectRowAtIndexPath_animated(const IndexPath &p, bool animated);
    void scrollToRowAtIndexPath_atScrollPosition_animated(const IndexPath &p, TableViewScrollPosition pos,
                                                          bool animated);

    bool isEditing() const { return m_editing; }
    void setEditing_animated(bool editing, bool animated);

protected:
    void contentOffsetChanged() override;
    void layoutSubviews() override;
    void drawRect(QPainter &p, const QRectF &rect) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Layout;
    struct Private;
    void rebuildLayout();
    void placeViews();
    void placeSectionHeaders();
    IndexPath rowUnderTouch(const QPointF &contentPoint) const;
    bool touchBegan(QWidget *target, QMouseEvent *e);
    bool touchMoved(QWidget *target, QMouseEvent *e);
    bool touchEnded(QWidget *target, QMouseEvent *e);
    bool passToScrollView(QWidget *target, QMouseEvent *e);
    bool swallow(QMouseEvent *e);
    void setRowHighlighted(const IndexPath &p, bool on);
    bool canSwipeToDelete(const IndexPath &p);
    void setEdgeView(View *&slot, View *v); // the table header or footer
    void layoutVisibleRows();
    void recycleRowsBeyond(const QList<IndexPath> &wanted);
    TableViewCell *bringInCell(const IndexPath &p, const QRectF &frame);
    void markCellPlace(TableViewCell *cell, const IndexPath &p);
    void handleTap(const QPointF &contentPoint);
    void showDeleteButton(const IndexPath &p);
    void hideDeleteButton();
    TableViewStyle m_style;
    WeakDelegate<TableViewDataSource> m_dataSource;
    double m_rowHeight = 44;
    double m_sectionHeaderHeight = -1;
    double m_sectionFooterHeight = -1;
    TableViewCellSeparatorStyle m_separatorStyle = TableViewCellSeparatorStyle::SingleLine;
    QColor m_separatorColor;
    EdgeInsets m_separatorInset;
    View *m_backgroundView = nullptr;
    View *m_tableHeaderView = nullptr;
    View *m_tableFooterView = nullptr;
    bool m_allowsSelection = true;
    bool m_editing = false;
    IndexPath m_selected;
    std::unique_ptr<Private> d;
};
