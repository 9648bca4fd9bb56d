// Where a table puts its headers, rows and footers, and which row lies under a point,
// from heights alone. One layout with the awkward parts (a table header and footer, a
// row of no height, a section without rows) serves every case.
#include "platform/ui/lists/TableGeometry.h"

#include <QtTest>

namespace {
// Passed where no height is given. rowHeight(Auto, 44) gives 44, while an explicit 0 stays 0.
constexpr double Auto = -1;

// y: 0 table header, 10 header 0, 30 row 0.0, 74 row 0.1 (no height) and 0.2, 104 footer 0,
// 109 empty section 1 (footer only), 119 header 2, 134 row 2.0, 184 table footer, 209 end.
TableGeometry sample()
{
    // Arguments are the width, the table header height, one {header, row heights, footer} per
    // section, then the table footer height. The content height comes to 10+20+74+5+10+15+50+25 =
    // 209.
    return TableGeometry(320, 10, {{20, {44, 0, 30}, 5}, {0, {}, 10}, {15, {50}, 0}}, 25);
}

IndexPath at(int section, int row)
{
    // Takes the section first and calls indexPathForRow_inSection with the row first, so the data
    // tables read as (section, row).
    return IndexPath::indexPathForRow_inSection(row, section);
}
} // namespace

class TestTableGeometry : public QObject
{
    Q_OBJECT
private slots:
    void rowUnderAPoint_data()
    {
        QTest::addColumn<double>("y");
        QTest::addColumn<IndexPath>("expected");
        // A row holds the points from its top up to, but not including, its bottom. Row 0.0 covers
        // 30 to 73.9, and 74 already belongs to row 0.2. Headers, footers and points outside the
        // content give an invalid path, and so does 115, inside the footer of the empty section 1.
        QTest::newRow("above the content") << -1.0 << IndexPath();
        QTest::newRow("table header") << 5.0 << IndexPath();
        QTest::newRow("section header") << 29.9 << IndexPath();
        QTest::newRow("first row's top edge") << 30.0 << at(0, 0);
        QTest::newRow("first row's last point") << 73.9 << at(0, 0);
        QTest::newRow("a row of no height is skipped") << 74.0 << at(0, 2);
        QTest::newRow("section footer") << 104.0 << IndexPath();
        QTest::newRow("section without rows") << 115.0 << IndexPath();
        QTest::newRow("after an empty section") << 134.0 << at(2, 0);
        QTest::newRow("table footer") << 184.0 << IndexPath();
        QTest::newRow("below the content") << 500.0 << IndexPath();
    }
    void rowUnderAPoint()
    {
        QFETCH(double, y);
        QFETCH(IndexPath, expected);
        QCOMPARE(sample().indexPathForRowAtPoint(QPointF(100, y)), expected);
    }

    void rectangles_data()
    {
        QTest::addColumn<QRectF>("actual");
        QTest::addColumn<QRectF>("expected");
        const TableGeometry g = sample();
        // Rows past a section's last, sections that do not exist, and an invalid path all give an
        // empty QRectF.
        QTest::newRow("row after a row of no height") << g.rectForRow(at(0, 2)) << QRectF(0, 74, 320, 30);
        QTest::newRow("row past the last") << g.rectForRow(at(0, 3)) << QRectF();
        QTest::newRow("row of a missing section") << g.rectForRow(at(3, 0)) << QRectF();
        QTest::newRow("invalid path") << g.rectForRow(IndexPath()) << QRectF();
        // A section reaches from its header's top to its footer's end: 20 + 74 + 5 = 99 from y 10.
        // The empty section 1 is only its 10-point footer, so its section rect and footer rect are
        // the same.
        QTest::newRow("section spans header to footer") << g.rectForSection(0) << QRectF(0, 10, 320, 99);
        QTest::newRow("empty section") << g.rectForSection(1) << QRectF(0, 109, 320, 10);
        QTest::newRow("header") << g.rectForHeaderInSection(2) << QRectF(0, 119, 320, 15);
        QTest::newRow("footer") << g.rectForFooterInSection(1) << QRectF(0, 109, 320, 10);
        QTest::newRow("missing section") << g.rectForSection(-1) << QRectF();
        QTest::newRow("table footer") << g.rectForTableFooter() << QRectF(0, 184, 320, 25);
        // A plain table's header while the content scrolls: the top of what shows is given.
        QTest::newRow("pinned header, pulled down") << g.rectForPinnedHeaderInSection(0, -40) << QRectF(0, 10, 320, 20);
        QTest::newRow("pinned header, section below the top")
            << g.rectForPinnedHeaderInSection(2, 50) << QRectF(0, 119, 320, 15);
        QTest::newRow("pinned header, held at the top")
            << g.rectForPinnedHeaderInSection(0, 60) << QRectF(0, 60, 320, 20);
        QTest::newRow("pinned header, pushed up by its section's end")
            << g.rectForPinnedHeaderInSection(0, 100) << QRectF(0, 89, 320, 20);
        QTest::newRow("pinned header, section scrolled away")
            << g.rectForPinnedHeaderInSection(0, 150) << QRectF(0, 89, 320, 20);
        // Section 2 ends at 184 and its header is 15 high, so at 170 the header is pushed up to
        // 169.
        QTest::newRow("pinned header, last section")
            << g.rectForPinnedHeaderInSection(2, 170) << QRectF(0, 169, 320, 15);
        QTest::newRow("pinned header, missing section") << g.rectForPinnedHeaderInSection(3, 0) << QRectF();
    }
    void rectangles()
    {
        QFETCH(QRectF, actual);
        QFETCH(QRectF, expected);
        QCOMPARE(actual, expected);
    }

    void countsAndHeight()
    {
        const TableGeometry g = sample();
        QCOMPARE(g.contentHeight(), 209.0);
        QCOMPARE(g.numberOfSections(), 3);
        QCOMPARE(g.numberOfRowsInSection(0), 3);
        QCOMPARE(g.numberOfRowsInSection(1), 0);
        // A section that does not exist has 0 rows, and a default-constructed geometry is empty:
        // height 0 and no row under any point.
        QCOMPARE(g.numberOfRowsInSection(7), 0);
        QCOMPARE(TableGeometry().contentHeight(), 0.0);
        QCOMPARE(TableGeometry().indexPathForRowAtPoint(QPointF()), IndexPath());
    }

    void rowsInARange_data()
    {
        QTest::addColumn<double>("top");
        QTest::addColumn<double>("bottom");
        QTest::addColumn<QList<IndexPath>>("expected");
        // The range includes both ends. A row counts when it touches the range, and a zero-height
        // row counts when the range reaches it. The line at 74 catches row 0.0 ending there, row
        // 0.1 of no height, and row 0.2 starting there. From 105 to 130 there are only footers and
        // headers, so no rows.
        QTest::newRow("edges count") << 0.0 << 30.0 << QList<IndexPath>{at(0, 0)};
        QTest::newRow("a line through a row of no height")
            << 74.0 << 74.0 << QList<IndexPath>{at(0, 0), at(0, 1), at(0, 2)};
        QTest::newRow("between rows") << 105.0 << 130.0 << QList<IndexPath>{};
        QTest::newRow("everything") << -50.0 << 1000.0 << QList<IndexPath>{at(0, 0), at(0, 1), at(0, 2), at(2, 0)};
    }
    void rowsInARange()
    {
        QFETCH(double, top);
        QFETCH(double, bottom);
        QFETCH(QList<IndexPath>, expected);
        QCOMPARE(sample().indexPathsForRowsBetween(top, bottom), expected);
    }

    // Which height wins: the delegate's, the table's, or the style's for the case.
    void sectionHeights_data()
    {
        QTest::addColumn<bool>("footer");
        QTest::addColumn<bool>("grouped");
        QTest::addColumn<int>("section");
        QTest::addColumn<double>("delegateHeight");
        QTest::addColumn<double>("tableHeight");
        QTest::addColumn<bool>("titled");
        QTest::addColumn<bool>("hasView");
        QTest::addColumn<double>("expected");
        // The rows show the order of precedence. A delegate's height comes first, then the table's
        // own height, then the style's value for the case. A plain table keeps a delegate's 0, but
        // a grouped one replaces it with the style's value, 35 for section 0 and 17.5 for a later
        // section. A plain header gets 22 only when there is a title or a view. footerHeight takes
        // no section.
        QTest::newRow("plain, nothing to show") << false << false << 0 << Auto << Auto << false << false << 0.0;
        QTest::newRow("plain, a title") << false << false << 0 << Auto << Auto << true << false << 22.0;
        QTest::newRow("plain, a view") << false << false << 0 << Auto << Auto << false << true << 22.0;
        QTest::newRow("plain keeps a delegate's 0") << false << false << 0 << 0.0 << Auto << true << false << 0.0;
        QTest::newRow("grouped ignores a delegate's 0") << false << true << 0 << 0.0 << Auto << false << false << 35.0;
        QTest::newRow("grouped, later section") << false << true << 2 << Auto << Auto << false << false << 17.5;
        QTest::newRow("grouped, a title") << false << true << 1 << Auto << Auto << true << false << 55.0;
        QTest::newRow("table's own height") << false << true << 1 << Auto << 12.0 << true << false << 12.0;
        QTest::newRow("delegate's height") << false << true << 1 << 30.0 << 12.0 << true << false << 30.0;
        QTest::newRow("grouped footer, a title") << true << true << 0 << Auto << Auto << true << false << 40.0;
        QTest::newRow("grouped footer, none") << true << true << 0 << 0.0 << Auto << false << false << 17.5;
        QTest::newRow("plain footer, none") << true << false << 0 << Auto << Auto << false << false << 0.0;
    }
    void sectionHeights()
    {
        QFETCH(bool, footer);
        QFETCH(bool, grouped);
        QFETCH(int, section);
        QFETCH(double, delegateHeight);
        QFETCH(double, tableHeight);
        QFETCH(bool, titled);
        QFETCH(bool, hasView);
        QFETCH(double, expected);
        const TableViewStyle style = grouped ? TableViewStyle::Grouped : TableViewStyle::Plain;
        const double h =
            footer ? TableGeometry::footerHeight(style, delegateHeight, tableHeight, titled, hasView)
                   : TableGeometry::headerHeight(style, section, delegateHeight, tableHeight, titled, hasView);
        QCOMPARE(h, expected);
    }

    void rowHeights()
    {
        // No row height given means the default passed in. An explicit 0 or 70 stays as it is.
        QCOMPARE(TableGeometry::rowHeight(Auto, 44), 44.0);
        QCOMPARE(TableGeometry::rowHeight(0, 44), 0.0);
        QCOMPARE(TableGeometry::rowHeight(70, 44), 70.0);
    }
};

QTEST_APPLESS_MAIN(TestTableGeometry)
#include "tst_TableGeometry.moc"
