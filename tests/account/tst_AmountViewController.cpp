// The account statement against the stand-in: the first page, "加载更多" asking the
// next page once at a time, and the replies that bring nothing.
#include "AccountQueries.h"
#include "ScreenCapture.h"
#include "TestWorld.h"
#include "UiTestDriver.h"
#include "account/AmountViewController.h"
#include "config/Settings.h"
#include "core/LogCapture.h"
#include "net/DriverAPI.h"
#include "net/RunTimeShare.h"
#include "platform/foundation/Clock.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/dialogs/AlertView.h"
#include "platform/ui/dialogs/ProgressHUD.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/navigation/NavigationItem.h"
#include "platform/ui/navigation/Window.h"

#include <QUrlQuery>
#include <QtTest>

using TestFixtures::kTel;

namespace {

// Builds an index path in section 0, the only section the statement table is checked in; row(1) is
// the second row, the load-more row when one movement is shown.
IndexPath row(int r)
{
    return IndexPath::indexPathForRow_inSection(r, 0);
}

// count movements numbered from first on: each with its own amount, time and balance,
// so that a row shows which entry it took each text from.
QByteArray entries(int count, int first = 0)
{
    // The JSON array is built by hand, with a comma before every item but the first, so entries(0)
    // gives "[]" and entries(2, 10) gives exactly two objects.
    QByteArray out = "[";
    for (int i = first; i < first + count; ++i) {
        if (i > first)
            out += ',';
        // For index i the amount is -(40+i).00, the day of month is 1+i padded to two digits, and
        // the balance is (900-i).50; with first = 10 the first object carries -50.00, day 11 and
        // 890.50.
        out += QStringLiteral(R"({"type":"消费","amount":"-%1.00","time":"2026-01-%2 10:00:00","cash":"%3.50"})")
                   .arg(40 + i)
                   .arg(1 + i, 2, 10, QLatin1Char('0'))
                   .arg(900 - i)
                   .toUtf8();
    }
    return out + "]";
}

} // namespace

// Each test builds a fresh TestWorld in init and drops it in cleanup, so replies, faults and
// recorded queries set by one test do not reach the next; screens are held through QPointer so
// they read null once the navigation stack has destroyed them.
class TestAmountViewController : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestWorld> m_world;
    QPointer<NavigationController> m_nav;
    QPointer<ViewController> m_root;
    QPointer<AmountViewController> m_screen;
    // The record signed in by init, kept so the first query can be checked against its
    // uProtocol().
    UserInfo m_signedIn;

    // The statement screen is pushed over a plain root so that popping it later leaves a stack to
    // come back to and push a new visit onto.
    void showScreen()
    {
        m_root = new ViewController;
        m_nav = new NavigationController(m_root);
        UiTestDriver::showRoot(m_nav);
        m_screen = new AmountViewController;
        m_screen->setHidesBottomBarWhenPushed(true);
        m_nav->pushViewController_animated(m_screen, true);
        UiTestDriver::settle();
    }

    void waitForPages(int count)
    {
        // count is the total of accountInfoDetail.do requests seen since init, not the number of
        // new ones, so a caller passes 1, 2, 3 as pages accumulate.
        QVERIFY(m_world->standIn().waitForRequests(QStringLiteral("accountInfoDetail.do"), count));
        // QTRY_VERIFY retries until the screen has finished with the reply; a failure inside this
        // helper is recorded but only returns from the helper.
        QTRY_VERIFY(!m_screen->isLoadingPage());
    }

    QList<int> pagesAsked() const
    {
        QList<int> pages;
        for (const QByteArray &q : m_world->standIn().queries(QStringLiteral("accountInfoDetail.do")))
            pages << QUrlQuery(QString::fromLatin1(q)).queryItemValue(QStringLiteral("page")).toInt();
        return pages;
    }

    bool tapLoadMore()
    {
        // The load-more row is taken to be the last row, so the helper scrolls it to the bottom
        // before tapping, and returns whether the tap hit a row.
        TableView *table = m_screen->aTableView();
        const IndexPath last = row(table->numberOfRowsInSection(0) - 1);
        table->scrollToRowAtIndexPath_atScrollPosition_animated(last, TableViewScrollPosition::Bottom, false);
        return UiTestDriver::tapRow(table, last);
    }

private slots:
    void init()
    {
        m_world = std::make_unique<TestWorld>(TestWorld::StandIn);
        QVERIFY(m_world->isReady());
        // Every test in this class starts signed in with a stored record.
        m_signedIn = m_world->signInWithRecord();
    }

    void cleanup() { m_world.reset(); }

    void firstPageShowsTheMovements()
    {
        showScreen();
        waitForPages(1);
        QCOMPARE(m_screen->navigationItem()->title(), QStringLiteral("账户明细"));
        // The whole first query is compared as one string, so the order of its parameters matters
        // as well as their values, ending with page=1.
        QCOMPARE(AccountQueries::sent(m_world->standIn(), QStringLiteral("accountInfoDetail.do"), 0),
                 QStringLiteral("ver=3.150000&clientTel=%1&protocol=%2&agentID=%3&page=1")
                     .arg(kTel, m_signedIn.uProtocol(), AgentID));

        // A new customer has one movement: the welcome gift.
        TableView *table = m_screen->aTableView();
        QCOMPARE(table->numberOfRowsInSection(0), 2);
        // After the first page the index reads 1.
        QCOMPARE(m_screen->aPageIndex(), 1);
        TableViewCell *movement = table->cellForRowAtIndexPath(row(0));
        QCOMPARE(movement->reuseIdentifier(), QStringLiteral("MoreUserAmountCell"));
        QCOMPARE(movement->style(), TableViewCellStyle::Subtitle);
        QCOMPARE(movement->textLabel()->text(), QStringLiteral("新用户赠送: 50.00"));
        QVERIFY(!movement->detailTextLabel()->text().isEmpty());
        // The balance label is found on the cell by tag 201; its fixed frame and red text are
        // checked as well as its text.
        auto *cash = static_cast<Label *>(movement->viewWithTag(201));
        QCOMPARE(cash->text(), QStringLiteral("余额: 50.00"));
        QCOMPARE(cash->frame(), QRectF(200, 10, 120, 20));
        QCOMPARE(cash->textColor(), QColor(Qt::red));
        QCOMPARE(table->rectForRowAtIndexPath(row(0)).height(), 50.0);

        TableViewCell *more = table->cellForRowAtIndexPath(row(1));
        QCOMPARE(more->reuseIdentifier(), QStringLiteral("LoadMoreCell"));
        QCOMPARE(more->textLabel()->text(), QStringLiteral("加载更多"));
        QCOMPARE(more->textLabel()->textAlignment(), TextAlignment::Center);
        // Capturing the whole navigation stack under the name account-history must yield a
        // non-empty result.
        QVERIFY(!ScreenCapture::capture(m_nav, QStringLiteral("account-history")).isEmpty());
    }

    // Two taps before the answer ask the page once; an empty page leaves the index, so
    // the next tap asks the same page again.
    void loadMoreAsksOnePageAtATime()
    {
        showScreen();
        waitForPages(1);
        // Holding each reply back 300 ms keeps page 2 in flight, so the second tap lands while
        // isLoadingPage() is still true.
        m_world->standIn().setFault(QStringLiteral("accountInfoDetail.do"), FaultMode::Slow, 300);
        QVERIFY(tapLoadMore());
        QVERIFY(m_screen->isLoadingPage());
        // The tapped row does not stay highlighted while its page is on its way.
        QVERIFY(!m_screen->aTableView()->indexPathForSelectedRow().isValid());
        // This tap comes while page 2 is being fetched and must not send a request of its own.
        QVERIFY(tapLoadMore());
        waitForPages(2);
        // The short wait and the main-queue drain give any second request or late handling of the
        // reply a chance to show before the checks.
        QTest::qWait(50);
        UiTestDriver::waitForMainQueue();
        QCOMPARE(pagesAsked(), (QList<int>{1, 2}));
        // Page 2 brought nothing to add, so the index and the two rows stay as they were.
        QCOMPARE(m_screen->aPageIndex(), 1);
        QCOMPARE(m_screen->aTableView()->numberOfRowsInSection(0), 2);

        m_world->standIn().clearFaults();
        // With the delay cleared, the next tap asks page 2 again because the index never moved,
        // which makes the list 1, 2, 2.
        QVERIFY(tapLoadMore());
        waitForPages(3);
        QCOMPARE(pagesAsked(), (QList<int>{1, 2, 2}));
    }

    // Page after page in the server's order; each row takes its title, time and balance
    // from its own entry.
    void pagesAreAppendedInOrder()
    {
        m_world->standIn().setReply(QStringLiteral("accountInfoDetail.do"), 200, entries(10));
        showScreen();
        waitForPages(1);
        // Ten entries plus the load-more row give 11 rows.
        QCOMPARE(m_screen->aTableView()->numberOfRowsInSection(0), 11);
        // The reply is swapped before the tap, so page 2 brings entries 10 to 19.
        m_world->standIn().setReply(QStringLiteral("accountInfoDetail.do"), 200, entries(10, 10));
        QVERIFY(tapLoadMore());
        waitForPages(2);
        QCOMPARE(m_screen->aPageIndex(), 2);
        QCOMPARE(pagesAsked(), (QList<int>{1, 2}));
        TableView *table = m_screen->aTableView();
        QCOMPARE(table->numberOfRowsInSection(0), 21);
        for (int i = 0; i < 20; ++i) {
            // Each row is scrolled into view before its cell is read, and QVERIFY(cell) checks
            // that the cell is really there.
            table->scrollToRowAtIndexPath_atScrollPosition_animated(row(i), TableViewScrollPosition::Middle, false);
            TableViewCell *cell = table->cellForRowAtIndexPath(row(i));
            QVERIFY(cell);
            // Row i must show entry i's texts; row 12, for instance, shows 消费: -52.00 and 余额:
            // 888.50, which holds only if page 2 was appended after page 1.
            QCOMPARE(cell->textLabel()->text(), QStringLiteral("消费: -%1.00").arg(40 + i));
            QCOMPARE(cell->detailTextLabel()->text(),
                     QStringLiteral("2026-01-%1 10:00:00").arg(1 + i, 2, 10, QLatin1Char('0')));
            QCOMPARE(static_cast<Label *>(cell->viewWithTag(201))->text(), QStringLiteral("余额: %1.50").arg(900 - i));
        }
        QCOMPARE(table->cellForRowAtIndexPath(row(20))->textLabel()->text(), QStringLiteral("加载更多"));
    }

    void repliesThatBringNothing_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // Four replies with status 200 that carry no movements: a JSON object, HTML, an empty
        // array and an empty body.
        QTest::newRow("an object") << 200 << QByteArray(R"({"result":0})");
        QTest::newRow("not json") << 200 << QByteArray("<html/>");
        QTest::newRow("empty array") << 200 << QByteArray("[]");
        QTest::newRow("no body") << 200 << QByteArray();
    }

    void repliesThatBringNothing()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        m_world->standIn().setReply(QStringLiteral("accountInfoDetail.do"), status, body);
        showScreen();
        waitForPages(1);
        // Each of these replies leaves only the load-more row, and the index stays at 1.
        QCOMPARE(m_screen->aTableView()->numberOfRowsInSection(0), 1);
        QCOMPARE(m_screen->aTableView()->cellForRowAtIndexPath(row(0))->textLabel()->text(),
                 QStringLiteral("加载更多"));
        QCOMPARE(m_screen->aPageIndex(), 1);
        // A first page that brought nothing does not stop paging: the tap still asks page 2.
        QVERIFY(tapLoadMore());
        waitForPages(2);
        QCOMPARE(pagesAsked(), (QList<int>{1, 2}));
    }

    // The first visit's page comes after the customer left and came back: the new visit
    // shows its own first page once, not the old one on top of it.
    void answerForAScreenThatHasGoneIsDropped()
    {
        Fault late = Fault::slow(1000);
        // A single slow fault of 1000 ms with remaining set to 1 is meant to hold back only the
        // first visit's request.
        late.remaining = 1;
        m_world->standIn().server().setFault(QStringLiteral("accountInfoDetail.do"), late);
        showScreen();
        // left watches the first screen; popping without animation and waiting for the QPointer to
        // go null shows it was destroyed while its page was still held back.
        QPointer<AmountViewController> left = m_screen;
        m_nav->popViewControllerAnimated(false);
        UiTestDriver::settle();
        QTRY_VERIFY(left.isNull());

        m_screen = new AmountViewController;
        m_nav->pushViewController_animated(m_screen, true);
        UiTestDriver::settle();
        // Two requests in all: the first visit's and the new screen's own.
        QVERIFY(m_world->standIn().waitForRequests(QStringLiteral("accountInfoDetail.do"), 2));
        QTest::qWait(20);
        UiTestDriver::waitForMainQueue();

        // Both visits ask page 1, so the new screen starts its paging afresh rather than carrying
        // on from the old one.
        QCOMPARE(pagesAsked(), (QList<int>{1, 1}));
        QCOMPARE(m_nav->topViewController(), m_screen.data());
        QVERIFY(!m_screen->isLoadingPage());
        QCOMPARE(m_screen->aPageIndex(), 1);
        TableView *table = m_screen->aTableView();
        QCOMPARE(table->numberOfRowsInSection(0), 2);
        QCOMPARE(table->cellForRowAtIndexPath(row(0))->textLabel()->text(), QStringLiteral("新用户赠送: 50.00"));
        QCOMPARE(table->cellForRowAtIndexPath(row(1))->textLabel()->text(), QStringLiteral("加载更多"));
        // The old reply must neither add rows to the new screen nor raise an alert.
        QVERIFY(!UiTestDriver::topAlert());
    }
};

VEROLT_UI_TEST_MAIN(TestAmountViewController)
#include "tst_AmountViewController.moc"
