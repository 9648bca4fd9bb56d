// The address search as the customer uses it from the order form (start address) and
// from the user centre (common addresses): the history, deleting from it, searching by
// keyword page by page, and what a choice does in each use.
#include "ScreenCapture.h"
#include "StandInFixture.h"
#include "TestWorld.h"
#include "UiTestDriver.h"
#include "config/Settings.h"
#include "core/LogCapture.h"
#include "model/PlistFileUtils.h"
#include "net/DriverAPI.h"
#include "ordering/AddressViewController.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/dialogs/ProgressHUD.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/navigation/BarButtonItem.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/navigation/NavigationItem.h"
#include "platform/ui/navigation/Window.h"
#include "platform/ui/text/SearchBar.h"
#include "platform/ui/text/TextField.h"

#include <QPointer>
#include <QUrlQuery>
#include <QtTest>

#include <memory>

namespace {

// Drives AddressViewController pushed over a plain root, with a fresh TestWorld for each slot. It
// runs in start-address mode, used by the order form, and in common-address mode, used by the user
// centre. The history lives in the PlistFileUtils store, keyed by address. Result pages are either
// fed straight through onGetPoiResult or served by StandInFixture. In start mode a chosen row is
// posted as kAddressToOrderNotification and the screen pops. In common mode a history row does
// nothing, and a chosen result joins the history while the screen stays. The helpers build
// entries, fill the store, read row texts and record the notifications.
QVariantMap entry(const QString &address, const QString &location)
{
    return {{QStringLiteral("address"), address}, {QStringLiteral("location"), location}};
}

void storeHistory(const QList<QVariantMap> &entries)
{
    // Each entry is saved under its own address as the key, so two entries with one address would
    // leave only the last. A failed save fails the test but returns only from this helper.
    for (const QVariantMap &e : entries)
        QVERIFY(PlistFileUtils::saveDataWithMutableDictionaryForKey_forKey(
            e, e.value(QStringLiteral("address")).toString()));
}

QStringList rowTexts(TableView *table)
{
    QStringList out;
    // Reads section 0 row by row. A row whose cell cannot be had shows as "<hidden>", so the count
    // still matches the table.
    for (int row = 0; row < table->numberOfRowsInSection(0); ++row) {
        TableViewCell *cell = table->cellForRowAtIndexPath(IndexPath::indexPathForRow_inSection(row, 0));
        out << (cell ? cell->textLabel()->text() : QStringLiteral("<hidden>"));
    }
    return out;
}

// Records the "addressToOrder" notifications for the length of a test.
struct AddressToOrderSpy
{
    AddressToOrderSpy()
    {
        // The callback captures this, so the spy must stay where it was built. The destructor
        // removes the observer before the list goes away.
        NotificationCenter::defaultCenter().addObserver(this, kAddressToOrderNotification,
                                                        [this](const Notification &n) { objects << n.object; });
    }
    ~AddressToOrderSpy() { NotificationCenter::defaultCenter().removeObserver(this); }
    QVariantList objects;
};

QList<PoiInfo> places(int count, int from = 0)
{
    QList<PoiInfo> out;
    for (int i = from; i < from + count; ++i)
        out.append(PoiInfo{QStringLiteral("地点%1").arg(i), QStringLiteral("名称%1").arg(i),
                           CLLocationCoordinate2D{30.0 + i / 100.0, 120.0 + i / 100.0}});
    return out;
}

// Waits for the place search's answer, which comes from the URL session's worker.
bool waitForAnswer(AddressViewController *screen, int rows)
{
    // Waits up to five seconds for exactly `rows` rows; a count that overshoots also fails.
    return QTest::qWaitFor([&] { return screen->aTableView()->numberOfRowsInSection(0) == rows; }, 5000);
}

} // namespace

// Each slot gets a new TestWorld in init. nav tracks the navigation controller of the latest open,
// so a pop can be checked by its remaining controllers.
class TestAddressViewController : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestWorld> world;
    QPointer<NavigationController> nav;

    // Pushes a new search screen over a root, as the form and the user centre do.
    AddressViewController *open(bool startAddress)
    {
        // A plain root sits underneath, so a pop after a choice leaves exactly one controller.
        nav = new NavigationController(new ViewController());
        UiTestDriver::showRoot(nav);
        auto *screen = new AddressViewController(startAddress);
        screen->setHidesBottomBarWhenPushed(true);
        nav->pushViewController_animated(screen, true);
        UiTestDriver::settle();
        return screen;
    }

private slots:
    void init()
    {
        // No server; the location is cleared so a previous slot's coordinates do not reach the
        // city lookup.
        world = std::make_unique<TestWorld>(TestWorld::NoServer);
        DriverAPI::sharedInstance().setDLocation(Location());
    }
    void cleanup() { world.reset(); }

    // The title and the history header depend on the mode the screen was built with.
    void titleAndHeaderFollowTheUse_data()
    {
        QTest::addColumn<bool>("startAddress");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("header");
        QTest::newRow("start address") << true << "开始地址"
                                       << "历史地址";
        QTest::newRow("common address") << false << "添加常用地址"
                                        << "常用地址";
    }
    void titleAndHeaderFollowTheUse()
    {
        QFETCH(bool, startAddress);
        QFETCH(QString, title);
        QFETCH(QString, header);
        // One stored entry, so the history list shows it in both modes.
        storeHistory({entry("文三路100号", "30.278299,120.140503")});
        AddressViewController *screen = open(startAddress);
        QCOMPARE(screen->title(), title);
        QCOMPARE(screen->aTableView()->dataSource()->tableView_titleForHeaderInSection(screen->aTableView(), 0),
                 header);
        QCOMPARE(rowTexts(screen->aTableView()), QStringList{"文三路100号"});
        ScreenCapture::capture(screen, QStringLiteral("address-history-") + QTest::currentDataTag());
    }

    void aStartAddressFromTheHistoryGoesToTheFormUnchanged()
    {
        storeHistory({entry("文三路100号", "30.278299,120.140503")});
        AddressToOrderSpy spy;
        AddressViewController *screen = open(true);
        QPointer<AddressViewController> guard(screen);
        QVERIFY(UiTestDriver::tapRow(screen->aTableView(), IndexPath::indexPathForRow_inSection(0, 0)));
        UiTestDriver::settle();
        QCOMPARE(spy.objects.size(), 1);
        // The posted object is the stored entry, with both values unchanged.
        QCOMPARE(spy.objects.first().toMap(), entry("文三路100号", "30.278299,120.140503"));
        // The screen has popped, leaving only the root.
        QCOMPARE(nav->viewControllers().size(), 1);
    }

    void aCommonAddressFromTheHistoryDoesNothing()
    {
        storeHistory({entry("文三路100号", "30.278299,120.140503")});
        AddressToOrderSpy spy;
        AddressViewController *screen = open(false);
        QVERIFY(UiTestDriver::tapRow(screen->aTableView(), IndexPath::indexPathForRow_inSection(0, 0)));
        UiTestDriver::settle();
        QVERIFY(spy.objects.isEmpty());
        // In common mode a tap on a history row posts nothing and the screen stays on top.
        QCOMPARE(nav->topViewController(), screen);
    }

    void historyRowsAreDeletedFromTheStoreAtOnce()
    {
        storeHistory({entry("文三路100号", "30.278299,120.140503"), entry("延安路1号", "30.262000,120.165497")});
        AddressViewController *screen = open(false);
        TableView *table = screen->aTableView();
        // The first row is read before the delete, since the test does not fix the order the rows
        // show in.
        const QString first = rowTexts(table).first();
        QVERIFY(UiTestDriver::swipeToDelete(table, IndexPath::indexPathForRow_inSection(0, 0)));
        UiTestDriver::settle();
        QCOMPARE(rowTexts(table).size(), 1);
        QVERIFY(!rowTexts(table).contains(first));
        // The store's keys match the remaining rows right after the swipe, with no separate save
        // step.
        QCOMPARE(PlistFileUtils::getData()->keys(), rowTexts(table));
    }

    void noHistoryFileShowsAnEmptyList()
    {
        AddressViewController *screen = open(true);
        // A fresh world has no history file, so the list is empty rather than failing.
        QCOMPARE(screen->aTableView()->numberOfRowsInSection(0), 0);
    }

    // Each list gives the page sizes answered in turn. A full page of 10 adds a "加载更多" row: 10
    // gives 11 rows and 10 + 10 gives 21. A short page ends the offer: 10 + 3 gives 13 rows. Five
    // full pages give 50 rows with no extra row.
    void resultRowsOfferMoreAfterFullPages_data()
    {
        QTest::addColumn<QList<int>>("pages");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("loadMore");
        QTest::newRow("none") << QList<int>{0} << 0 << false;
        QTest::newRow("9") << QList<int>{9} << 9 << false;
        QTest::newRow("10") << QList<int>{10} << 11 << true;
        QTest::newRow("10 + 10") << QList<int>{10, 10} << 21 << true;
        QTest::newRow("10 + 3") << QList<int>{10, 3} << 13 << false;
        // No more to have: a tap would only flash the spinner.
        QTest::newRow("10, then an empty page") << QList<int>{10, 0} << 10 << false;
        QTest::newRow("50: all the place search gives") << QList<int>{10, 10, 10, 10, 10} << 50 << false;
    }
    void resultRowsOfferMoreAfterFullPages()
    {
        QFETCH(QList<int>, pages);
        QFETCH(int, rows);
        QFETCH(bool, loadMore);
        storeHistory({entry("文三路100号", "30.278299,120.140503")});
        AddressViewController *screen = open(true);
        TableView *table = screen->aTableView();
        // Beginning to edit switches the screen to results: the list empties and the header
        // changes, even though the history holds an entry.
        screen->searchBarTextDidBeginEditing(screen->aSearchBar());
        QCOMPARE(table->numberOfRowsInSection(0), 0);
        QCOMPARE(table->dataSource()->tableView_titleForHeaderInSection(table, 0), QStringLiteral("相关地址"));
        int from = 0;
        for (int n : pages) {
            // Answers are fed with no search object. from carries on the numbering so pages do not
            // repeat names, and an empty page is answered with NotFound.
            screen->onGetPoiResult(nullptr, places(n, from), n > 0 ? PoiSearch::NoError : PoiSearch::NotFound);
            from += n;
        }
        QCOMPARE(table->numberOfRowsInSection(0), rows);
        if (rows > 0) {
            // Scrolls the last row into view so that its cell exists to be read.
            table->scrollToRowAtIndexPath_atScrollPosition_animated(IndexPath::indexPathForRow_inSection(rows - 1, 0),
                                                                    TableViewScrollPosition::Bottom, false);
            TableViewCell *last = table->cellForRowAtIndexPath(IndexPath::indexPathForRow_inSection(rows - 1, 0));
            QCOMPARE(last->textLabel()->text() == QStringLiteral("加载更多"), loadMore);
            // The label has been laid out, so the row's text is visible and not just set.
            QVERIFY(!last->textLabel()->frame().isEmpty());
            // Result rows cannot be swiped away, unlike history rows.
            QVERIFY(!table->dataSource()->tableView_canEditRowAtIndexPath(table,
                                                                          IndexPath::indexPathForRow_inSection(0, 0)));
        }
        if (QTest::currentDataTag() == QLatin1String("10")) {
            // Only the "10" row is captured, after the progress message has gone.
            UiTestDriver::settle(2); // the picture after the progress message has gone
            ScreenCapture::capture(screen, QStringLiteral("address-results"));
        }
    }

    void anAnswerWithAnErrorAddsNothingAndSaysSo()
    {
        AddressViewController *screen = open(true);
        screen->searchBarTextDidBeginEditing(screen->aSearchBar());
        // A NetworkError answer adds none of its three places and shows the error form. A later
        // NotFound answer with nothing shows the done status.
        screen->onGetPoiResult(nullptr, places(3), PoiSearch::NetworkError);
        QCOMPARE(screen->aTableView()->numberOfRowsInSection(0), 0);
        QCOMPARE(ProgressHUD::currentForm(), ProgressHUD::Form::Error);
        QCOMPARE(ProgressHUD::currentStatus(), QStringLiteral("搜索失败"));
        screen->onGetPoiResult(nullptr, {}, PoiSearch::NotFound);
        QCOMPARE(ProgressHUD::currentStatus(), QStringLiteral("完成"));
    }

    void twoPlacesWithOneAddressStayTwoPlaces()
    {
        AddressToOrderSpy spy;
        AddressViewController *screen = open(true);
        screen->searchBarTextDidBeginEditing(screen->aSearchBar());
        QList<PoiInfo> twins = places(2);
        // Two places share one address; the rows are not merged by address.
        twins[1].address = twins[0].address;
        screen->onGetPoiResult(nullptr, twins, 0);
        QCOMPARE(rowTexts(screen->aTableView()), (QStringList{twins[0].address, twins[0].address}));
        QVERIFY(UiTestDriver::tapRow(screen->aTableView(), IndexPath::indexPathForRow_inSection(0, 0)));
        UiTestDriver::settle();
        // The expected map is built from the first place's own coordinates.
        const QVariantMap first =
            AddressViewController::addressEntry(twins[0].address, twins[0].pt.latitude, twins[0].pt.longitude);
        QCOMPARE(spy.objects.size(), 1);
        QCOMPARE(spy.objects.first().toMap(), first);
        // Saved to the history before the form heard of it.
        QCOMPARE(PlistFileUtils::getData()->value(twins[0].address).toMap(), first);
        // A start address pops the screen, as in the history case.
        QCOMPARE(nav->viewControllers().size(), 1);
    }

    void aCommonAddressFromTheResultsJoinsTheHistory()
    {
        storeHistory({entry("文三路100号", "30.278299,120.140503")});
        AddressToOrderSpy spy;
        AddressViewController *screen = open(false);
        // The keyword is typed before editing begins; after the choice it is still in the bar.
        screen->aSearchBar()->setText(QStringLiteral("地点"));
        screen->searchBarTextDidBeginEditing(screen->aSearchBar());
        screen->onGetPoiResult(nullptr, places(2), 0);
        // Taps the second result, "地点1".
        QVERIFY(UiTestDriver::tapRow(screen->aTableView(), IndexPath::indexPathForRow_inSection(1, 0)));
        UiTestDriver::settle();
        QVERIFY(spy.objects.isEmpty());
        // After the choice the screen is back on the history. The rows are sorted because the test
        // does not fix the history's order.
        QVERIFY(screen->aHistoryOrContact());
        QStringList rows = rowTexts(screen->aTableView());
        rows.sort();
        QCOMPARE(rows, (QStringList{"地点1", "文三路100号"}));
        QCOMPARE(screen->aTableView()->dataSource()->tableView_titleForHeaderInSection(screen->aTableView(), 0),
                 QStringLiteral("常用地址"));
        QCOMPARE(screen->aSearchBar()->text(), QStringLiteral("地点"));
        QCOMPARE(nav->topViewController(), screen);
    }

    void searchingTheStandInPageByPage()
    {
        StandInFixture standIn;
        // A location is set so that the reverse lookup can find the city before any search.
        DriverAPI::sharedInstance().setDLocation(Location(30.2783, 120.1405));
        AddressToOrderSpy spy;
        LogCapture log;
        AddressViewController *screen = open(true);
        // The city is asked as the screen is built, so the first search already has it.
        QVERIFY(standIn.waitForRequests(QStringLiteral("reverse")));
        QVERIFY(QTest::qWaitFor([&] { return screen->aCityName() == QStringLiteral("杭州市"); }, 5000));

        UiTestDriver::typeText(screen->aSearchBar(), QStringLiteral("西湖"));
        UiTestDriver::pressReturn(screen->aSearchBar());
        // Eleven rows are a full first page plus the load-more row.
        QVERIFY(waitForAnswer(screen, 11));
        QVERIFY(log.lines().contains(QStringLiteral("***AddressViewController showWithStatusMsg:正在加载")));
        QCOMPARE(ProgressHUD::currentStatus(), QStringLiteral("完成"));
        QVERIFY(log.lines().contains(QStringLiteral("周边检索发送成功")));
        ScreenCapture::capture(screen, QStringLiteral("address-search-xihu"));

        TableView *table = screen->aTableView();
        // Row 10 is the load-more row. Tapping it moves the page index to 2 and asks for the next
        // page.
        table->scrollToRowAtIndexPath_atScrollPosition_animated(IndexPath::indexPathForRow_inSection(10, 0),
                                                                TableViewScrollPosition::Bottom, false);
        const int total = table->numberOfRowsInSection(0);
        QVERIFY(UiTestDriver::tapRow(table, IndexPath::indexPathForRow_inSection(10, 0)));
        QCOMPARE(screen->aPageIndex(), 2);
        QVERIFY(QTest::qWaitFor([&] { return table->numberOfRowsInSection(0) != total; }, 5000));
        const int rows = table->numberOfRowsInSection(0);
        // A partial second page adds fewer than 10 rows and no load-more row, so the count lies
        // between 11 and 19.
        QVERIFY2(rows > 10 && rows < 20, qPrintable(QString::number(rows))); // a second, partial page
        // Both requests carry the same keyword and the city found at the start, compared after
        // decoding.
        const QList<QByteArray> queries = standIn.queries(QStringLiteral("search"));
        QCOMPARE(queries.size(), 2);
        for (const QByteArray &q : queries) {
            const QUrlQuery query(QString::fromLatin1(q));
            QCOMPARE(query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded), QStringLiteral("西湖"));
            QCOMPARE(query.queryItemValue(QStringLiteral("city"), QUrl::FullyDecoded), QStringLiteral("杭州市"));
        }

        // A new search from the keyboard starts again at page 1 with an empty list.
        standIn.setFault(QStringLiteral("search"), FaultMode::Slow, 300); // the empty list shows first
        // The bar is focused again so that return starts a new search. The page index and the
        // emptied list are checked before the slowed answer arrives.
        QVERIFY(screen->aSearchBar()->becomeFirstResponder());
        UiTestDriver::pressReturn(screen->aSearchBar());
        QCOMPARE(screen->aPageIndex(), 1);
        QCOMPARE(table->numberOfRowsInSection(0), 0);
        QVERIFY(waitForAnswer(screen, 11));

        // A chosen place goes into the history and to the form, with its coordinates.
        table->scrollToRowAtIndexPath_atScrollPosition_animated(IndexPath::indexPathForRow_inSection(0, 0),
                                                                TableViewScrollPosition::Top, false);
        // The list is scrolled to the top so that row 0 has a cell to read and tap.
        const QString chosen = rowTexts(table).first();
        QVERIFY(UiTestDriver::tapRow(table, IndexPath::indexPathForRow_inSection(0, 0)));
        UiTestDriver::settle();
        QCOMPARE(spy.objects.size(), 1);
        const QVariantMap sent = spy.objects.first().toMap();
        QCOMPARE(sent.value(QStringLiteral("address")).toString(), chosen);
        // The location is sent as "latitude,longitude".
        QVERIFY(sent.value(QStringLiteral("location")).toString().contains(QLatin1Char(',')));
        QCOMPARE(PlistFileUtils::getData()->value(chosen).toMap(), sent);
    }

    void leavingWhileSearchingEndsTheSpinner()
    {
        StandInFixture standIn;
        // The search is slowed so the spinner is still up when back is tapped.
        standIn.setFault(QStringLiteral("search"), FaultMode::Slow, 400);
        AddressViewController *screen = open(true);
        UiTestDriver::typeText(screen->aSearchBar(), QStringLiteral("西湖"));
        UiTestDriver::pressReturn(screen->aSearchBar());
        QVERIFY(ProgressHUD::isVisible());
        // The back button is the custom view of the left bar item.
        QVERIFY(UiTestDriver::tap(screen->navigationItem()->leftBarButtonItem()->customView()));
        UiTestDriver::settle();
        QVERIFY(!ProgressHUD::isVisible());
        // The late answer finds no screen and changes nothing.
        QVERIFY(standIn.waitForRequests(QStringLiteral("search")));
        UiTestDriver::waitForMainQueue();
        QVERIFY(!ProgressHUD::isVisible());
    }

    void entriesNarrowCoordinatesToSinglePrecision()
    {
        // 30.2783 is 30.278299... as a float: the six decimals show it.
        QCOMPARE(AddressViewController::addressEntry("文三路", 30.2783, 120.1405),
                 entry("文三路", "30.278299,120.140503"));
    }
};

VEROLT_UI_TEST_MAIN(TestAddressViewController)
#include "tst_AddressViewController.moc"
