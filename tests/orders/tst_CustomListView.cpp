// The past orders page by page: rows for empty and full pages, "加载更多" and its page
// counter, replies that have gone stale, the evaluate button, and removal by swipe.
#include "OrdersTestSupport.h"
#include "ScreenCapture.h"
#include "TestWorld.h"
#include "orders/CustomListView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/dialogs/AlertView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/navigation/ViewController.h"
#include "platform/ui/navigation/Window.h"

#include <QtTest>

using namespace orderstest;

namespace {

// What will happen may take this long on a loaded machine before a case fails: the
// order of pages is set by holding them at the server, never by how soon they come.
constexpr int kPatienceMs = 30000;

// count orders with consecutive ids starting at first, for example page(11, 3) gives "11", "12"
// and "13". The default status "2" is the one that shows the evaluate button.
QJsonArray page(int first, int count, const QString &status = QStringLiteral("2"))
{
    QJsonArray list;
    for (int i = first; i < first + count; ++i)
        list.append(QJsonObject{{QStringLiteral("orderID"), QString::number(i)},
                                {QStringLiteral("driverName"), QStringLiteral("李师傅")},
                                {QStringLiteral("daijiaTime"), QStringLiteral("2026-01-01 21:30:00")},
                                {QStringLiteral("startAddress"), QStringLiteral("西湖区文三路")},
                                {QStringLiteral("driverStatus"), status},
                                {QStringLiteral("driverPhotoUrl"), QStringLiteral("photo/driver_default.png")}});
    return list;
}

// Compact JSON text of a list, used for queued and held answers.
QByteArray bodyOf(const QJsonArray &list)
{
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

// Records the order ids the list passes to evaluation and to detail, in the order they came.
class Host : public CustomEnterEvaluateProtocol
{
public:
    QStringList evaluate, detail;
    void customEnterEvaluareVC(const QString &id) override { evaluate << id; }
    void customEnterOrderDetailVC(const QString &id) override { detail << id; }
};

} // namespace

class TestCustomListView : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestWorld> m_world;
    QPointer<ViewController> m_host;
    QPointer<CustomListView> m_list;
    // Held by value; init() resets it and hands the list a pointer to it.
    Host m_delegate;

    RecordingServer &server() { return m_world->server(); }
    TableView *table() { return m_list->cTableView(); }
    int rows() { return table()->numberOfRowsInSection(0); }
    // Scrolls the row into sight before asking for its cell, so rows below the 455-point frame can
    // be reached too.
    TableViewCell *cell(int row)
    {
        table()->scrollToRowAtIndexPath_atScrollPosition_animated(path(row), TableViewScrollPosition::None, false);
        return table()->cellForRowAtIndexPath(path(row));
    }
    IndexPath path(int row) { return IndexPath::indexPathForRow_inSection(row, 0); }

    // Each page request gets the next queued answer.
    void queuePage(const QJsonArray &list)
    {
        // Queued answers are used one per request, oldest first. Once the queue is empty, the
        // empty-list reply set in init() answers.
        server().queue(QStringLiteral("orderList.do"), InterceptedReply::respond(bodyOf(list)));
    }
    int pageRequests() { return server().count(QStringLiteral("orderList.do")); }
    // The "page" parameter of the latest orderList.do request.
    QString lastPageAsked() { return server().lastValue(QStringLiteral("orderList.do"), QStringLiteral("page")); }

    // Fetches the first page and waits until the list shows n orders.
    void loadFirst(const QJsonArray &list)
    {
        queuePage(list);
        m_list->downloadCurrentOrderInfo(QStringLiteral("1"));
        // Also waits for loading to end, because loadMore is ignored while a page is on its way
        // and the next step could otherwise be lost.
        QVERIFY(waitFor([&] { return m_list->cListOrderArr().size() == list.size() && !m_list->isLoadingMore(); },
                        kPatienceMs));
    }

private slots:
    void init()
    {
        useAppBarColours();
        m_world = std::make_unique<TestWorld>(TestWorld::Recording);
        // Any page request without a queued or held answer gets an empty list.
        server().reply(QStringLiteral("orderList.do"), bodyOf({}));
        m_world->signIn();
        m_delegate = Host();
        m_host = new ViewController;
        m_list = new CustomListView(QRectF(0, 0, 320, 455));
        m_list->setCDelegate(&m_delegate);
        m_host->view()->addSubview(m_list);
        UiTestDriver::showRoot(m_host);
    }

    void cleanup()
    {
        UiTestDriver::waitForMainQueue();
        m_world.reset();
    }

    // The empty first page comes from the default reply. Its single "暂无订单" row cannot be edited,
    // and tapping it asks for nothing and opens no detail. The counter shows "0" because a page
    // without orders does not advance it.
    void anEmptyFirstPageShowsOneRowThatDoesNothing()
    {
        m_list->downloadCurrentOrderInfo(QStringLiteral("1"));
        QVERIFY(waitFor([&] { return pageRequests() == 1; }, kPatienceMs));
        QCOMPARE(rows(), 1);
        QCOMPARE(static_cast<Label *>(cell(0)->viewWithTag(CustomListView::NameTitleTag))->text(),
                 QStringLiteral("暂无订单"));
        QVERIFY(!m_list->tableView_canEditRowAtIndexPath(table(), path(0)));
        QVERIFY(UiTestDriver::tapRow(table(), path(0)));
        QCOMPARE(pageRequests(), 1);
        QVERIFY(m_delegate.detail.isEmpty());
        QCOMPARE(m_list->pagenumber(), QStringLiteral("0"));
    }

    // Ten orders give eleven rows, the last being "加载更多". The order rows can be removed, but the
    // load-more row cannot.
    void aFullPageEndsWithLoadMoreWhichCannotBeRemoved()
    {
        loadFirst(page(1, 10));
        QCOMPARE(rows(), 11);
        TableViewCell *first = cell(0);
        const auto shown = [first](int tag) { return static_cast<Label *>(first->viewWithTag(tag)); };
        // Each title is blue and each value black; every label must also be visible.
        const QList<std::tuple<int, QString, QColor>> parts{
            {CustomListView::NameTitleTag, QStringLiteral("姓名:"), Qt::blue},
            {CustomListView::NameTag, QStringLiteral("李师傅"), Qt::black},
            {CustomListView::TimeTitleTag, QStringLiteral("订单时间:"), Qt::blue},
            {CustomListView::TimeTag, QStringLiteral("2026-01-01 21:30:00"), Qt::black},
            {CustomListView::AddressTitleTag, QStringLiteral("开始位置:"), Qt::blue},
            {CustomListView::AddressTag, QStringLiteral("西湖区文三路"), Qt::black}};
        for (const auto &[tag, text, colour] : parts) {
            QCOMPARE(shown(tag)->text(), text);
            QCOMPARE(shown(tag)->textColor(), colour);
            QVERIFY(!shown(tag)->isHidden());
        }
        QCOMPARE(cell(10)->textLabel()->text(), QStringLiteral("加载更多"));
        QVERIFY(!m_list->tableView_canEditRowAtIndexPath(table(), path(10)));
        QVERIFY(m_list->tableView_canEditRowAtIndexPath(table(), path(9)));
        QCOMPARE(m_list->pagenumber(), QStringLiteral("1"));
        ScreenCapture::capture(m_host, QStringLiteral("CustomListView-page"));
    }

    // Pages 1 and 2 bring orders, page 3 none: the counter stays at 2 and page 3 is asked again.
    void theCounterOnlyMovesOnPagesWithOrders()
    {
        // Page 2 brings 10 more orders, so 20 in all. Page 3 then gets the empty default reply
        // twice: each time "3" is asked, the counter stays at "2", and the rows stay at 21, that
        // is 20 orders plus load-more.
        loadFirst(page(1, 10));
        queuePage(page(11, 10));
        m_list->loadMore();
        QVERIFY(waitFor([&] { return m_list->cListOrderArr().size() == 20; }, kPatienceMs));
        QCOMPARE(lastPageAsked(), QStringLiteral("2"));
        for (int i = 0; i < 2; ++i) {
            const int before = pageRequests();
            m_list->loadMore();
            QVERIFY(waitFor([&] { return pageRequests() == before + 1 && !m_list->isLoadingMore(); }, kPatienceMs));
            QCOMPARE(lastPageAsked(), QStringLiteral("3"));
            QCOMPARE(m_list->pagenumber(), QStringLiteral("2"));
            QCOMPARE(rows(), 21);
        }
    }

    // The page is held at the server while the customer taps again: the second tap
    // asks for nothing, and the row says the page is coming until it is there.
    void loadMoreIsIgnoredWhileAPageIsOnItsWay()
    {
        loadFirst(page(1, 10));
        // The next page request waits at the server until answered, so the list stays loading and
        // its row shows the waiting text.
        server().holdNext(QStringLiteral("orderList.do"));
        QVERIFY(UiTestDriver::tapRow(table(), path(10)));
        QVERIFY(waitFor([&] { return server().held().waiting() == 1; }, kPatienceMs));
        QCOMPARE(cell(10)->textLabel()->text(), QStringLiteral("loading more …"));
        QVERIFY(UiTestDriver::tapRow(table(), path(10)));
        settleRequests();
        // Still two requests: the first page and the held one. The second tap sent nothing.
        QCOMPARE(pageRequests(), 2);
        QCOMPARE(lastPageAsked(), QStringLiteral("2"));

        // A short page of 3 still leaves a load-more row after it, at row 13, and the counter
        // moves on to ask for page 3.
        QVERIFY(server().held().answerOldest(bodyOf(page(11, 3)), kPatienceMs));
        QVERIFY(waitFor([&] { return m_list->cListOrderArr().size() == 13; }, kPatienceMs));
        QCOMPARE(cell(13)->textLabel()->text(), QStringLiteral("加载更多"));
        // Once the page is in, the next tap asks for the page after it.
        QVERIFY(UiTestDriver::tapRow(table(), path(13)));
        QVERIFY(waitFor([&] { return pageRequests() == 3; }, kPatienceMs));
        QCOMPARE(lastPageAsked(), QStringLiteral("3"));
    }

    // The next page is held at the server while a fresh first page is asked for,
    // arrives and shows: when the next page comes in after it, it belongs to the old
    // list and is dropped, and "加载更多" asks for page 2 again.
    void aNextPageArrivingAfterAFreshFirstPageIsDropped()
    {
        // Request 2 (page 2) is held; request 3 fetches a fresh first page of 4. The held page's
        // 10 orders then arrive late and are dropped: 4 orders, 5 rows, counter "1", no loading.
        // The next loadMore is request 4 and asks for page 2 again.
        loadFirst(page(1, 10));
        server().holdNext(QStringLiteral("orderList.do"));
        m_list->loadMore();
        QVERIFY(waitFor([&] { return server().held().waiting() == 1; }, kPatienceMs));
        loadFirst(page(1, 4));
        QVERIFY(server().held().answerOldest(bodyOf(page(11, 10)), kPatienceMs));
        settleRequests();
        QCOMPARE(m_list->cListOrderArr().size(), 4);
        QCOMPARE(rows(), 5);
        QCOMPARE(m_list->pagenumber(), QStringLiteral("1"));
        QVERIFY(!m_list->isLoadingMore());
        m_list->loadMore();
        QVERIFY(waitFor([&] { return pageRequests() == 4; }, kPatienceMs));
        QCOMPARE(lastPageAsked(), QStringLiteral("2"));
    }

    // Orders "1" and "2" have status "2" and order "3" has status "3". Only the "2" rows show the
    // evaluate button. Tapping it reports the order to evaluation only, while tapping a row
    // reports it to detail.
    void theEvaluateButtonShowsForFinishedOrdersAndReportsThatOrder()
    {
        QJsonArray list = page(1, 2);
        list.append(page(3, 1, QStringLiteral("3")).first());
        loadFirst(list);
        QVERIFY(!cell(1)->viewWithTag(CustomListView::EvaluateTag)->isHidden());
        QVERIFY(cell(2)->viewWithTag(CustomListView::EvaluateTag)->isHidden());
        QVERIFY(UiTestDriver::tap(cell(1)->viewWithTag(CustomListView::EvaluateTag)));
        QCOMPARE(m_delegate.evaluate, QStringList{"2"});
        QVERIFY(m_delegate.detail.isEmpty());
        QVERIFY(UiTestDriver::tapRow(table(), path(2)));
        QCOMPARE(m_delegate.detail, QStringList{"3"});
    }

    // In the "failed" row no answer is set up for hiddenOrder.do, and the first page must be
    // fetched anyway.
    void removingAnOrderFetchesTheFirstPageWhateverTheAnswer_data()
    {
        QTest::addColumn<bool>("removalAnswers");
        QTest::newRow("answered") << true;
        QTest::newRow("failed") << false;
    }
    void removingAnOrderFetchesTheFirstPageWhateverTheAnswer()
    {
        QFETCH(bool, removalAnswers);
        if (removalAnswers)
            server().reply(QStringLiteral("hiddenOrder.do"), QJsonObject{{"result", 1}});
        // Two pages shown: the list starts again from the first, not from the last.
        loadFirst(page(1, 10));
        queuePage(page(11, 3));
        m_list->loadMore();
        QVERIFY(waitFor([&] { return m_list->cListOrderArr().size() == 13; }, kPatienceMs));
        // Row 11 of ids 1 to 13 is order "12", the id the removal must send.
        QVERIFY(cell(11)); // scrolled into sight
        QVERIFY(UiTestDriver::swipeToDelete(table(), path(11)));
        AlertView *confirm = UiTestDriver::topAlert();
        QVERIFY(confirm);
        QCOMPARE(confirm->title(), QStringLiteral("温馨提醒：确认删除该订单?"));
        // Queued before confirming, so the refetch after the removal gets these 4 orders. The
        // request asks for page 1 and the counter drops back to "1".
        queuePage(page(1, 4));
        QVERIFY(UiTestDriver::tapAlertButton(confirm, 1));
        QVERIFY(waitFor([&] { return pageRequests() == 3; }, kPatienceMs));
        QCOMPARE(server().count(QStringLiteral("hiddenOrder.do")), 1);
        QCOMPARE(server().lastValue(QStringLiteral("hiddenOrder.do"), QStringLiteral("orderID")), QStringLiteral("12"));
        QCOMPARE(lastPageAsked(), QStringLiteral("1"));
        QVERIFY(waitFor([&] { return m_list->cListOrderArr().size() == 4; }, kPatienceMs));
        QCOMPARE(m_list->pagenumber(), QStringLiteral("1"));
    }

    // Closing the removal confirmation (button 0) sends no removal and fetches no page beyond the
    // first.
    void closingTheRemovalSendsNothing()
    {
        loadFirst(page(1, 3));
        QVERIFY(UiTestDriver::swipeToDelete(table(), path(0)));
        QVERIFY(UiTestDriver::tapAlertButton(UiTestDriver::topAlert(), 0));
        UiTestDriver::waitForMainQueue();
        QCOMPARE(server().count(QStringLiteral("hiddenOrder.do")), 0);
        QCOMPARE(pageRequests(), 1);
    }
};

VEROLT_UI_TEST_MAIN(TestCustomListView)
#include "tst_CustomListView.moc"
