// Tables ask their data source and delegate the phone's questions, reuse cells whose
// parts are found by tag, select on taps, delete on a swipe, and report every offset of
// a drag, past the ends too, to scrollViewDidScroll.
#include "ScreenCapture.h"
#include "UiTestDriver.h"

#include "platform/foundation/Clock.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/core/Style.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/navigation/Window.h"

#include <QtTest>

namespace {
class Orders : public ViewController, public TableViewDataSource, public TableViewDelegate
{
public:
    // Names fill section 0 and order numbers fill section 1. Tests replace these lists and call
    // reloadData to change the rows.
    QStringList accepted{"王师傅", "李师傅"};
    QStringList dispatching{"10001", "10002", "10003"};
    QStringList heard;
    QList<double> offsets;
    // Counts cells made new rather than taken from the reuse queue.
    int cellsMade = 0;
    TableView *table = nullptr;

    void viewDidLoad() override
    {
        setEdgesForExtendedLayout(RectEdge::None);
        table = new TableView(QRectF(5, 0, 310, 455), TableViewStyle::Grouped);
        table->setDataSource(this);
        table->setDelegate(this);
        view()->addSubview(table);
    }
    int numberOfSectionsInTableView(TableView *) override { return 2; }
    int tableView_numberOfRowsInSection(TableView *, int s) override
    {
        return s == 0 ? accepted.size() : dispatching.size();
    }
    // Every row is 70 high, the header is 140 for section 0 and 5 otherwise, and each footer is 5.
    // Row 0 of section 1 therefore starts at 140 + 2×70 + 5 + 5 = 290.
    double tableView_heightForRowAtIndexPath(TableView *, const IndexPath &) override { return 70; }
    double tableView_heightForHeaderInSection(TableView *, int s) override { return s == 0 ? 140 : 5; }
    double tableView_heightForFooterInSection(TableView *, int) override { return 5; }
    // Only section 0 gets a header view: a 130-high label inside its 140-point header.
    View *tableView_viewForHeaderInSection(TableView *, int s) override
    {
        if (s != 0)
            return nullptr;
        auto *card = new Label(QRectF(0, 0, 310, 130));
        card->setText("扫描二维码结算");
        return card;
    }
    TableViewCell *tableView_cellForRowAtIndexPath(TableView *t, const IndexPath &p) override
    {
        // A cell is built only when the queue has none. The name label, tag 3015, and the cancel
        // button, tag 3020, are added once and found again by tag on every reuse.
        TableViewCell *c = t->dequeueReusableCellWithIdentifier("CustomCurrentCell");
        if (!c) {
            ++cellsMade;
            c = new TableViewCell(TableViewCellStyle::Default, "CustomCurrentCell");
            c->setSelectionStyle(TableViewCellSelectionStyle::Gray);
            auto *name = new Label();
            name->setTag(3015);
            c->addSubview(name);
            auto *cancel = new Button(ButtonType::Custom);
            cancel->setTag(3020);
            cancel->setBackgroundColor(Qt::red);
            // The row is not captured when the cell is made. It walks up from the tapped button to
            // the cell holding it and asks the table for that cell's current path, so the result
            // stays right after the cell is reused for another row.
            cancel->addAction(ControlEvent::TouchUpInside, [this](Control *b) {
                // The row of a tapped button, found through the cell that holds it.
                View *v = b;
                while (v && !qobject_cast<TableViewCell *>(v))
                    v = v->superview();
                heard << "cancel " + table->indexPathForCell(static_cast<TableViewCell *>(v)).toString();
            });
            c->addSubview(cancel);
        }
        // Frame, text and visibility are set on every call, reused cell or not, so nothing from
        // the cell's previous row remains. The cancel button is hidden in section 0.
        auto *name = static_cast<Label *>(c->viewWithTag(3015));
        name->setFrame(QRectF(60, 5, 200, 20));
        name->setText(p.section() == 0 ? accepted.at(p.row()) : dispatching.at(p.row()));
        c->viewWithTag(3020)->setFrame(QRectF(260, 20, 30, 30));
        c->viewWithTag(3020)->setHidden(p.section() == 0);
        return c;
    }
    // Only section 1 rows can be edited, so a swipe on a section 0 row shows no delete button.
    bool tableView_canEditRowAtIndexPath(TableView *, const IndexPath &p) override { return p.section() == 1; }
    void tableView_commitEditingStyle_forRowAtIndexPath(TableView *t, TableViewCellEditingStyle style,
                                                        const IndexPath &p) override
    {
        // Logs the editing style as an integer and the path as {section, row}, then removes the
        // row from the list. reloadData follows so the table's count matches the list.
        heard << QStringLiteral("delete %1 %2").arg(int(style)).arg(p.toString());
        dispatching.removeAt(p.row());
        t->reloadData();
    }
    void tableView_didSelectRowAtIndexPath(TableView *t, const IndexPath &p) override
    {
        heard << "select " + p.toString();
        // Deselects with animation, so the cell stays selected until the animation has run.
        t->deselectRowAtIndexPath_animated(p, true);
    }
    // Vertical offsets from every scrollViewDidScroll call, in the order reported.
    void scrollViewDidScroll(ScrollView *s) override { offsets << s->contentOffset().y(); }
};
} // namespace

class TestTableView : public QObject
{
    Q_OBJECT
private:
    Orders *screen = nullptr;

private slots:
    void init()
    {
        Clock::useVirtualTime();
        screen = new Orders();
        UiTestDriver::showRoot(screen);
    }
    void cleanup()
    {
        delete Window::keyWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Clock::useRealTime();
    }

    void rowsAndSectionsComeFromTheDataSource()
    {
        TableView *t = screen->table;
        QCOMPARE(t->numberOfSections(), 2);
        QCOMPARE(t->numberOfRowsInSection(1), 3);
        // Row 0 of section 0 starts below the 140-point header, at x 0 in the table's own
        // coordinates and 310 wide.
        QCOMPARE(t->rectForRowAtIndexPath(IndexPath::indexPathForRow_inSection(0, 0)), QRectF(0, 140, 310, 70));
        QCOMPARE(t->rectForRowAtIndexPath(IndexPath::indexPathForRow_inSection(0, 1)).top(), 140 + 140 + 5 + 5.0);
        QVERIFY(UiTestDriver::findLabel("扫描二维码结算"));
        QVERIFY(UiTestDriver::findLabel("王师傅"));
        TableViewCell *cell = t->cellForRowAtIndexPath(IndexPath::indexPathForRow_inSection(1, 1));
        QVERIFY(cell);
        QCOMPARE(static_cast<Label *>(cell->viewWithTag(3015))->text(), QStringLiteral("10002"));
        QCOMPARE(t->indexPathForCell(cell), IndexPath::indexPathForRow_inSection(1, 1));
        // 505 points of content: section 0's header and rows, its footer, section 1's header,
        // three rows and its footer.
        QCOMPARE(t->contentSize().height(), 140 + 2 * 70 + 5 + 5 + 3 * 70 + 5.0);
    }

    void reloadReusesCellsAndFindsPartsByTag()
    {
        const int made = screen->cellsMade;
        screen->accepted = {"赵师傅"};
        screen->dispatching = {};
        // The visible cells go back to the reuse queue on reloadData and come out again for the
        // new rows, so cellsMade stays the same.
        screen->table->reloadData();
        QCOMPARE(screen->cellsMade, made); // no new cell: the old ones came back from the queue
        QVERIFY(UiTestDriver::findLabel("赵师傅"));
        QVERIFY(!UiTestDriver::findLabel("王师傅"));
        // Section 1 is now empty, so only the one row of section 0 is visible.
        QCOMPARE(screen->table->visibleCells().size(), 1);
    }

    void tapSelectsAndDeselectsWithAnimation()
    {
        // Row 1 of section 0. It prints as {0, 1} because toString puts the section first.
        const IndexPath p = IndexPath::indexPathForRow_inSection(1, 0);
        QVERIFY(UiTestDriver::tapRow(screen->table, p));
        QCOMPARE(screen->heard, QStringList({"select {0, 1}"}));
        TableViewCell *cell = screen->table->cellForRowAtIndexPath(p);
        // Right after the tap the cell is still selected, because deselection is animated. After
        // the settle it is cleared, and so is the table's selected row.
        QVERIFY(cell->isSelected()); // the grey fades a moment later
        UiTestDriver::settle(0.5);
        QVERIFY(!cell->isSelected());
        QVERIFY(!screen->table->indexPathForSelectedRow().isValid());
    }

    void buttonInACellActsForItsRowOnly()
    {
        // Row 0 of section 1, where the cancel button is shown. The tap logs that row and does not
        // select it.
        TableViewCell *cell = screen->table->cellForRowAtIndexPath(IndexPath::indexPathForRow_inSection(0, 1));
        QVERIFY(UiTestDriver::tap(cell->viewWithTag(3020)));
        QCOMPARE(screen->heard, QStringList({"cancel {1, 0}"}));
    }

    void swipeShowsDeleteAndItsTapCommits()
    {
        // Swiping row 1 of section 1 and tapping delete commits the edit, leaving 2 rows in
        // section 1.
        QVERIFY(UiTestDriver::swipeToDelete(screen->table, IndexPath::indexPathForRow_inSection(1, 1)));
        QCOMPARE(screen->heard, QStringList({"delete 1 {1, 1}"}));
        QCOMPARE(screen->table->numberOfRowsInSection(1), 2);
        // Rows the data source does not allow to edit show no delete button.
        QVERIFY(!UiTestDriver::swipeToDelete(screen->table, IndexPath::indexPathForRow_inSection(0, 0)));
    }

    void dragPastTheTopReportsTheOverscrollAndSpringsBack()
    {
        TableView *t = screen->table;
        const QPointF from = t->convertPoint_toView(QPointF(100, 100), nullptr);
        UiTestDriver::drag(from, from + QPointF(0, 120));
        // The finger went 120 points down; the content followed at half that, past the top.
        QVERIFY(!screen->offsets.isEmpty());
        const double least = *std::min_element(screen->offsets.begin(), screen->offsets.end());
        // A 120-point drag should move the content by about half that, so the least offset must
        // lie between -70 and -50.
        QVERIFY2(least < -50 && least > -70, qPrintable(QString::number(least)));
        UiTestDriver::settle(0.5);
        // Springs back to 0, and the return to rest is reported last.
        QCOMPARE(t->contentOffset().y(), 0.0);
        QCOMPARE(screen->offsets.last(), 0.0);
    }

    void dragPastTheBottomToo()
    {
        TableView *t = screen->table;
        // Eight order rows make 855 points of content in a 455-high table, so there is room to
        // scroll to a bottom above 0.
        screen->dispatching = {"1", "2", "3", "4", "5", "6", "7", "8"};
        t->reloadData();
        const double bottom = t->maximumContentOffset().y();
        QVERIFY(bottom > 0);
        t->setContentOffset(QPointF(0, bottom));
        // Cleared after moving to the bottom, so only the drag's offsets are examined.
        screen->offsets.clear();
        const QPointF from = t->convertPoint_toView(QPointF(100, 300), nullptr);
        UiTestDriver::drag(from, from - QPointF(0, 100));
        // Dragging up 100 past the bottom should carry the content more than 40 past it. The
        // failure message prints the overshoot, the bottom, the report count and the first report.
        const double most = *std::max_element(screen->offsets.begin(), screen->offsets.end());
        QVERIFY2(most > bottom + 40, qPrintable(QString::number(most - bottom) + " " + QString::number(bottom) + " "
                                                + QString::number(screen->offsets.size()) + " "
                                                + QString::number(screen->offsets.first())));
        UiTestDriver::settle(0.5);
        QCOMPARE(t->contentOffset().y(), bottom);
    }

    // Built-in labels are placed when the cell is handed out at its row's size, and
    // again when only their texts change.
    void builtInLabelsAreLaidOutAtTheRowsSize()
    {
        // A data source with no delegate, so the row gets the default height of 44 that the checks
        // below expect.
        struct Plain : TableViewDataSource
        {
            TableViewCell *tableView_cellForRowAtIndexPath(TableView *t, const IndexPath &) override
            {
                TableViewCell *c = t->dequeueReusableCellWithIdentifier("Help");
                if (!c)
                    c = new TableViewCell(TableViewCellStyle::Value1, "Help");
                c->textLabel()->setText("常见问题");
                c->detailTextLabel()->setText("3");
                return c;
            }
            int tableView_numberOfRowsInSection(TableView *, int) override { return 1; }
        } source;
        auto *t = new TableView(QRectF(0, 0, 320, 300), TableViewStyle::Plain);
        t->setDataSource(&source);
        screen->view()->addSubview(t);
        t->reloadData();
        // Layout is expected to run on the main queue, so the frames are read only after it has
        // drained.
        UiTestDriver::waitForMainQueue();
        TableViewCell *cell = t->cellForRowAtIndexPath(IndexPath::indexPathForRow_inSection(0, 0));
        QVERIFY(cell);
        QCOMPARE(cell->frame().size(), QSizeF(320, 44));
        Label *text = cell->textLabel();
        Label *detail = cell->detailTextLabel();
        // The text label is at least as wide as its text needs and takes the full row height. The
        // detail label is not empty and starts at or right of the text's end.
        QVERIFY(text->frame().width() >= text->sizeThatFits(QSizeF()).width());
        QCOMPARE(text->frame().height(), 44.0);
        QVERIFY(detail->frame().width() > 0);
        QVERIFY(detail->frame().left() >= text->frame().right());

        // Changing only the text must lay the labels out again, once the main queue has run, with
        // the same rules.
        text->setText("常见问题与帮助说明");
        UiTestDriver::waitForMainQueue();
        QVERIFY(text->frame().width() >= text->sizeThatFits(QSizeF()).width());
        QVERIFY(detail->frame().left() >= text->frame().right());
        // The table is deleted while the local source it was given still exists.
        delete t;
    }

    void viewsAddedToTheTableScrollWithIt()
    {
        TableView *t = screen->table;
        screen->dispatching = {"1", "2", "3", "4", "5", "6", "7", "8"};
        t->reloadData();
        // Placed at y 300 in the table's content coordinates. Scrolling by 100 moves it 100 up in
        // the window, but its frame keeps 300.
        auto *mark = new Label(QRectF(10, 300, 100, 20));
        mark->setText("加载更多");
        t->addSubview(mark);
        const QPointF before = mark->convertPoint_toView(QPointF(0, 0), nullptr);
        t->setContentOffset(QPointF(0, 100));
        const QPointF after = mark->convertPoint_toView(QPointF(0, 0), nullptr);
        QCOMPARE(after.y(), before.y() - 100);
        QCOMPARE(mark->frame().top(), 300.0); // its frame stays in content coordinates
        QCOMPARE(mark->superview(), t);
    }

    // A plain table keeps the title of the section passing under its top in view, pushed
    // away by the next section's; a tap on it selects no row beneath. Grouped tables
    // scroll their headers with the rows.
    void plainTablesKeepTheirSectionHeaderAtTheTop()
    {
        // Two sections of 15 rows with titled headers and default heights. Selections are logged
        // as {section, row}.
        struct Places : TableViewDataSource, TableViewDelegate
        {
            QStringList selected;
            int numberOfSectionsInTableView(TableView *) override { return 2; }
            int tableView_numberOfRowsInSection(TableView *, int) override { return 15; }
            QString tableView_titleForHeaderInSection(TableView *, int s) override
            {
                return s == 0 ? QStringLiteral("相关地址") : QStringLiteral("历史地址");
            }
            TableViewCell *tableView_cellForRowAtIndexPath(TableView *t, const IndexPath &p) override
            {
                TableViewCell *c = t->dequeueReusableCellWithIdentifier("Place");
                if (!c)
                    c = new TableViewCell(TableViewCellStyle::Default, "Place");
                c->textLabel()->setText(QStringLiteral("西湖 %1").arg(p.row()));
                return c;
            }
            void tableView_didSelectRowAtIndexPath(TableView *, const IndexPath &p) override
            {
                selected << p.toString();
            }
        } places;
        auto *t = new TableView(QRectF(0, 40, 320, 300), TableViewStyle::Plain);
        t->setDataSource(&places);
        t->setDelegate(&places);
        screen->view()->addSubview(t);
        t->reloadData();
        // The table may make its header views anew on any layout: asked for each time.
        auto first = [t] { return t->headerViewForSection(0); };
        QVERIFY(first());
        const double height = first()->frame().height();
        const double tableTop = t->convertPoint_toView(QPointF(0, 0), nullptr).y();
        auto topInWindow = [](View *v) { return v->convertPoint_toView(QPointF(0, 0), nullptr).y(); };

        // The customer drags the list up by 200 points.
        const QPointF from = t->convertPoint_toView(QPointF(160, 260), nullptr);
        // The drag goes 200 up from a point near the table's bottom. After settling, more than 150
        // of it remains as offset.
        UiTestDriver::drag(from, from - QPointF(0, 200), 20);
        UiTestDriver::settle(2);
        QVERIFY2(t->contentOffset().y() > 150, qPrintable(QString::number(t->contentOffset().y())));
        QCOMPARE(topInWindow(first()), tableTop);
        // The pinned header is opaque. The pixel at its middle is the plain header background, not
        // a row behind it.
        QCOMPARE(ScreenCapture::colorAt(ScreenCapture::grab(Window::keyWindow()), QPointF(300, tableTop + height / 2)),
                 Style::standard().table.plainHeaderBackground);
        // A tap on the pinned header selects nothing. A tap 22 points below its bottom lands on a
        // row and selects exactly one.
        QVERIFY(UiTestDriver::tapAt(QPointF(300, tableTop + height / 2)));
        UiTestDriver::settle();
        QVERIFY2(places.selected.isEmpty(), qPrintable(places.selected.join(' ')));
        QVERIFY(UiTestDriver::tapAt(QPointF(300, tableTop + height + 22)));
        QCOMPARE(places.selected.size(), 1);

        // The next section's header pushes the first one up and out.
        const double second = t->rectForHeaderInSection(1).top();
        // Section 1's header is placed half a header below the visible top, at tableTop + height /
        // 2. Section 0's header is pushed up until its bottom meets that top.
        t->setContentOffset(QPointF(0, second - height / 2));
        QCOMPARE(first()->frame().bottom(), second);
        QCOMPARE(topInWindow(t->headerViewForSection(1)), tableTop + height / 2);
        // 100 points further on, section 1's header is itself held at the table's top.
        t->setContentOffset(QPointF(0, second + 100));
        QCOMPARE(topInWindow(t->headerViewForSection(1)), tableTop);
        // A row scrolled to the top shows whole, below its section's header.
        const IndexPath row = IndexPath::indexPathForRow_inSection(5, 1);
        // Scrolled to the top, the row appears just below the pinned header, at tableTop + height,
        // not under it.
        t->scrollToRowAtIndexPath_atScrollPosition_animated(row, TableViewScrollPosition::Top, false);
        QCOMPARE(topInWindow(t->cellForRowAtIndexPath(row)), tableTop + height);
        UiTestDriver::settle();

        // Grouped: the header of a section scrolled past stays at its own place.
        TableView *grouped = screen->table;
        screen->dispatching = {"1", "2", "3", "4", "5", "6", "7", "8"};
        grouped->reloadData();
        // A grouped table at offset 200 leaves section 0's header at its own rectangle, scrolled
        // away with the rows.
        grouped->setContentOffset(QPointF(0, 200));
        QCOMPARE(grouped->headerViewForSection(0)->frame(), grouped->rectForHeaderInSection(0));
        delete t;
    }
};

VEROLT_UI_TEST_MAIN(TestTableView)
#include "tst_TableView.moc"
