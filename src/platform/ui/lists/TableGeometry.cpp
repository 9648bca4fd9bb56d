/*
 * Turns a table's header, row and footer heights into positions down its content: the constructor
 * walks all sections once, top to bottom, and records each section's top, the top of each of its
 * rows and its bottom, and every later query only reads those stored positions. The table header's
 * height only pushes the first section down, and the table footer starts where the last section
 * ends. The static helpers pick the height to use when the delegate leaves one open, before the
 * table hands the heights to the constructor.
 */
#include "platform/ui/lists/TableGeometry.h"

#include "platform/ui/core/Style.h"

#include <algorithm>

TableGeometry::TableGeometry(double width, double tableHeaderHeight, const QList<Section> &sections,
                             double tableFooterHeight)
    : m_width(width), m_tableFooterHeight(tableFooterHeight)
{
    // Positions accumulate in one running y. Example: header view 10, one section with header 20,
    // rows 44 and 44, footer 8 gives top 10, row tops 30 and 74, bottom 126; the table footer then
    // starts at 126.
    double y = tableHeaderHeight;
    m_sections.reserve(sections.size());
    for (const Section &s : sections) {
        Placed p;
        p.heights = s;
        p.top = y;
        y += s.headerHeight;
        p.rowTops.reserve(s.rowHeights.size());
        for (double h : s.rowHeights) {
            p.rowTops.append(y);
            y += h;
        }
        y += s.footerHeight;
        p.bottom = y;
        m_sections.append(p);
    }
    m_tableFooterTop = y;
    m_contentHeight = y + tableFooterHeight;
}

int TableGeometry::numberOfRowsInSection(int section) const
{
    return section >= 0 && section < m_sections.size() ? int(m_sections.at(section).rowTops.size()) : 0;
}

QRectF TableGeometry::rectForRow(const IndexPath &path) const
{
    if (path.row() < 0 || path.row() >= numberOfRowsInSection(path.section()))
        return QRectF();
    const Placed &s = m_sections.at(path.section());
    // The range check above also rejects a bad section, because numberOfRowsInSection answers 0
    // for it, so at() is never reached out of range.
    return QRectF(0, s.rowTops.at(path.row()), m_width, s.heights.rowHeights.at(path.row()));
}

QRectF TableGeometry::rectForSection(int section) const
{
    if (section < 0 || section >= m_sections.size())
        return QRectF();
    const Placed &s = m_sections.at(section);
    return QRectF(0, s.top, m_width, s.bottom - s.top);
}

QRectF TableGeometry::rectForHeaderInSection(int section) const
{
    if (section < 0 || section >= m_sections.size())
        return QRectF();
    const Placed &s = m_sections.at(section);
    return QRectF(0, s.top, m_width, s.heights.headerHeight);
}

QRectF TableGeometry::rectForFooterInSection(int section) const
{
    if (section < 0 || section >= m_sections.size())
        return QRectF();
    const Placed &s = m_sections.at(section);
    return QRectF(0, s.bottom - s.heights.footerHeight, m_width, s.heights.footerHeight);
}

QRectF TableGeometry::rectForPinnedHeaderInSection(int section, double top) const
{
    QRectF r = rectForHeaderInSection(section);
    // Only the out-of-range case needs this guard, before at() below is reached.
    if (r.isNull())
        return r;
    const Placed &s = m_sections.at(section);
    // The header stays between its own place and the last spot where it still fits inside its
    // section. Example: section 100 to 300, header 20: top 50 gives 100, top 150 gives 150, top
    // 290 gives 280. With non-negative heights the upper bound is never below s.top, which
    // std::clamp requires.
    r.moveTop(std::clamp(top, s.top, s.bottom - r.height()));
    return r;
}

QRectF TableGeometry::rectForTableFooter() const
{
    return QRectF(0, m_tableFooterTop, m_width, m_tableFooterHeight);
}

IndexPath TableGeometry::indexPathForRowAtPoint(const QPointF &point) const
{
    const double y = point.y();
    // The last section that starts at or above y, then the last row there that does;
    // a row of no height never holds a point.
    auto sec = std::upper_bound(m_sections.cbegin(), m_sections.cend(), y,
                                [](double v, const Placed &s) { return v < s.top; });
    // y above the first section's top (in the table header view) hits no row.
    if (sec == m_sections.cbegin())
        return IndexPath();
    --sec;
    // Sections of no height share a top; upper_bound then lands after the last of them, so the
    // step back picks the one that actually holds rows below.
    auto row = std::upper_bound(sec->rowTops.cbegin(), sec->rowTops.cend(), y);
    // y in the section header, above its first row, hits no row.
    if (row == sec->rowTops.cbegin())
        return IndexPath();
    const int r = int(row - sec->rowTops.cbegin()) - 1;
    // Catches y in the section footer or below a row of no height. Example: rows at 30 (44) and 74
    // (44), y 120: r is 1, and 74 + 44 = 118 ≤ 120, so invalid.
    if (y >= sec->rowTops.at(r) + sec->heights.rowHeights.at(r))
        return IndexPath();
    return IndexPath::indexPathForRow_inSection(r, int(sec - m_sections.cbegin()));
}

QList<IndexPath> TableGeometry::indexPathsForRowsBetween(double top, double bottom) const
{
    QList<IndexPath> out;
    for (int s = 0; s < m_sections.size(); ++s) {
        const Placed &p = m_sections.at(s);
        // Sections lying wholly outside the range are skipped without looking at their rows.
        if (p.bottom < top || p.top > bottom)
            continue;
        for (int r = 0; r < p.rowTops.size(); ++r) {
            const double y = p.rowTops.at(r);
            // Both edges count: a row that ends exactly at top, or starts exactly at bottom, is
            // included.
            if (y + p.heights.rowHeights.at(r) >= top && y <= bottom)
                out.append(IndexPath::indexPathForRow_inSection(r, s));
        }
    }
    return out;
}

double TableGeometry::headerHeight(TableViewStyle style, int section, double delegateHeight, double tableHeight,
                                   bool hasTitle, bool hasView)
{
    const TableStyle &st = Style::standard().table;
    const bool grouped = style == TableViewStyle::Grouped;
    // A non-negative delegate answer wins, except 0 in a grouped table, which falls through like
    // -1. Example: grouped, delegate 0, table -1, no title: section 0 gets groupedHeaderHeight,
    // section 2 groupedSpacerHeight.
    if (delegateHeight >= 0 && !(grouped && delegateHeight == 0))
        return delegateHeight;
    if (tableHeight >= 0)
        return tableHeight;
    if (grouped)
        return hasTitle ? st.groupedTitleHeaderHeight : section == 0 ? st.groupedHeaderHeight : st.groupedSpacerHeight;
    // A plain section with neither a title nor a view gets no header at all.
    return hasTitle || hasView ? st.plainHeaderHeight : 0;
}

double TableGeometry::footerHeight(TableViewStyle style, double delegateHeight, double tableHeight, bool hasTitle,
                                   bool hasView)
{
    const TableStyle &st = Style::standard().table;
    const bool grouped = style == TableViewStyle::Grouped;
    if (delegateHeight >= 0 && !(grouped && delegateHeight == 0))
        return delegateHeight;
    if (tableHeight >= 0)
        return tableHeight;
    if (grouped)
        return hasTitle ? st.groupedTitleFooterHeight : st.groupedSpacerHeight;
    return hasTitle || hasView ? st.plainHeaderHeight : 0;
}

double TableGeometry::rowHeight(double delegateHeight, double tableRowHeight)
{
    // Any negative answer, not only -1, falls back to the table's row height.
    return delegateHeight >= 0 ? delegateHeight : tableRowHeight;
}
