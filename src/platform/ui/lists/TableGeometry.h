// Where a table's headers, rows and footers lie down its content, from their heights
// alone: the table asks its data source and delegate for the heights, this places them.
// No widget is involved, so that the arithmetic is tested on its own.
#pragma once

#include "platform/ui/core/UiTypes.h"
#include "platform/ui/lists/IndexPath.h"

#include <QList>
#include <QRectF>

class TableGeometry
{
public:
    struct Section
    {
        double headerHeight = 0;
        QList<double> rowHeights;
        double footerHeight = 0;
    };

    TableGeometry() = default;
    // The table header view comes first, then each section (header, rows, footer),
    // then the table footer view.
    TableGeometry(double width, double tableHeaderHeight, const QList<Section> &sections, double tableFooterHeight);

    double width() const { return m_width; }
    double contentHeight() const { return m_contentHeight; }
    int numberOfSections() const { return int(m_sections.size()); }
    int numberOfRowsInSection(int section) const; // 0 for a section that is not there

    // Rectangles in content coordinates; a null rectangle for what is not there.
    QRectF rectForRow(const IndexPath &path) const;
    QRectF rectForSection(int section) const;
    QRectF rectForHeaderInSection(int section) const;
    QRectF rectForFooterInSection(int section) const;
    QRectF rectForTableFooter() const;
    // Where a plain table shows a section's header while the content's top lies at top:
    // kept there while its section passes beneath, pushed up by the end of its section,
    // in its own place when its section starts lower down.
    QRectF rectForPinnedHeaderInSection(int section, double top) const;

    // The row under a content point (only its y counts); invalid over a header, a
    // footer or nothing.
    IndexPath indexPathForRowAtPoint(const QPointF &point) const;
    // Rows that reach into [top, bottom], edges included, in order.
    QList<IndexPath> indexPathsForRowsBetween(double top, double bottom) const;

    // The heights a table uses where its delegate leaves them open (a negative answer,
    // or 0 in a grouped table): the table's own setting when it has one, else the style's.
    static double headerHeight(TableViewStyle style, int section, double delegateHeight, double tableHeight,
                               bool hasTitle, bool hasView);
    static double footerHeight(TableViewStyle style, double delegateHeight, double tableHeight, bool hasTitle,
                               bool hasView);
    static double rowHeight(double delegateHeight, double tableRowHeight);

private:
    struct Placed
    {
        double top = 0; // of the header
        Section heights;
        QList<double> rowTops;
        double bottom = 0; // of the footer
    };
    double m_width = 0;
    double m_contentHeight = 0;
    double m_tableFooterTop = 0;
    double m_tableFooterHeight = 0;
    QList<Placed> m_sections;
};
