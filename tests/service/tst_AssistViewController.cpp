// Help: four questions whose answers open and close under their headers, with the row
// heights their lengths give.
#include "ScreenCapture.h"
#include "TestWorld.h"
#include "UiTestDriver.h"

#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/navigation/Window.h"
#include "service/AssistView.h"
#include "service/AssistViewController.h"

#include <QPointer>
#include <QtTest>

#include <memory>

namespace {
// Checks the help screen: four question headers whose answers open and close as table rows, row
// heights derived from answer length, and the header view's own toggle and delegate calls. Each
// test pushes a new AssistViewController in a world with no server. tapHeader taps an AssistView
// header and settles, and rowsBySection reads how many rows each section holds, where 1 means open
// and 0 means closed. Recorder stands in for the header's delegate and logs each open or close
// with its section, so the last test can check the calls and their order.
struct Recorder : SectionHeaderViewProtocol
{
    // Holds one entry per delegate call, "open N" or "close N", in the order the header made them.
    QStringList calls;
    void sectionHeaderView_sectionOpened(AssistView *, qint64 section) override
    {
        calls << QStringLiteral("open %1").arg(section);
    }
    void sectionHeaderView_sectionClosed(AssistView *, qint64 section) override
    {
        calls << QStringLiteral("close %1").arg(section);
    }
};
} // namespace

class TestAssistViewController : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestWorld> m_world;
    QPointer<AssistViewController> m_screen;

    TableView *table() const { return m_screen->aTableView(); }
    // Lists the row count of each section in order, for example {0, 1, 0, 0} when only section 1
    // is open.
    QList<int> rowsBySection() const
    {
        QList<int> rows;
        for (int section = 0; section < table()->numberOfSections(); ++section)
            rows << table()->numberOfRowsInSection(section);
        return rows;
    }
    void tapHeader(int section)
    {
        // Each header must be an AssistView; a failed QVERIFY here leaves the helper before
        // anything is tapped.
        auto *header = qobject_cast<AssistView *>(table()->headerViewForSection(section));
        QVERIFY(header);
        QVERIFY(UiTestDriver::tap(header));
        UiTestDriver::settle();
    }

private slots:
    void init()
    {
        // NoServer is used because the help text is checked as built in and nothing is fetched.
        m_world = std::make_unique<TestWorld>(TestWorld::NoServer);
        auto *nav = new NavigationController(new ViewController());
        UiTestDriver::showRoot(nav);
        m_screen = new AssistViewController();
        m_screen->setHidesBottomBarWhenPushed(true);
        nav->pushViewController_animated(m_screen, true);
        UiTestDriver::settle();
    }
    void cleanup() { m_world.reset(); }

    void startsWithTheFourQuestionsClosed()
    {
        QCOMPARE(m_screen->title(), QStringLiteral("使用帮助"));
        QCOMPARE(table()->numberOfSections(), 4);
        const QStringList questions = {QStringLiteral("怎么使用app?"), QStringLiteral("怎么下单?"),
                                       QStringLiteral("怎么查看我的订单?"), QStringLiteral("怎么点评订单?")};
        for (int s = 0; s < 4; ++s) {
            QCOMPARE(table()->numberOfRowsInSection(s), 0);
            // Every closed question header is 40 points tall.
            QCOMPARE(table()->rectForHeaderInSection(s).height(), 40.0);
            auto *header = qobject_cast<AssistView *>(table()->headerViewForSection(s));
            QVERIFY(header);
            QCOMPARE(header->aTitleLab()->text(), questions.at(s));
            // An unselected button marks the question as closed.
            QVERIFY(!header->aIsOpenedBtn()->isSelected());
        }
        // The first question shows below the navigation bar.
        QVERIFY(UiTestDriver::findLabel(questions.at(0))->isVisibleOnScreen());
        QVERIFY(table()->headerViewForSection(0)->convertPoint_toView(QPointF(0, 0), nullptr).y() >= 64);
    }

    void aHeaderOpensAndClosesItsAnswer()
    {
        tapHeader(1);
        // Opening one answer adds a single row to its own section only.
        QCOMPARE(rowsBySection(), (QList<int>{0, 1, 0, 0}));
        // The 120 points come from rowHeightForAnswer applied to this answer's length.
        QCOMPARE(table()->rectForRowAtIndexPath(IndexPath::indexPathForRow_inSection(0, 1)).height(), 120.0);
        TableViewCell *cell = table()->cellForRowAtIndexPath(IndexPath::indexPathForRow_inSection(0, 1));
        QVERIFY(cell);
        QCOMPARE(
            cell->textLabel()->text(),
            QStringLiteral("方式一:呼叫客服热线,直接电话下单.\n方式二:查看司机信息,点击一键预约,直接预约指定司机.\n"
                           "方式三:登录之后,点击下单模块,提交订单,即可下单"));
        // Ten lines give the multi-line answer room inside its taller row.
        QCOMPARE(cell->textLabel()->numberOfLines(), 10);
        QVERIFY(qobject_cast<AssistView *>(table()->headerViewForSection(1))->aIsOpenedBtn()->isSelected());
        ScreenCapture::capture(m_screen, QStringLiteral("help-open"));

        // A second tap on the same header closes it and unselects its button.
        tapHeader(1);
        QCOMPARE(rowsBySection(), (QList<int>{0, 0, 0, 0}));
        QVERIFY(!qobject_cast<AssistView *>(table()->headerViewForSection(1))->aIsOpenedBtn()->isSelected());
    }

    void sectionsStayOpenTogether()
    {
        tapHeader(0);
        tapHeader(3);
        // Opening section 3 leaves section 0 open, so sections do not close each other.
        QCOMPARE(rowsBySection(), (QList<int>{1, 0, 0, 1}));
        // Tapping one header leaves the table where it was for the next.
        QCOMPARE(table()->contentOffset(), QPointF(0, -64));
        // Shorter answers get shorter rows: 60 points for section 0 and 90 for section 3.
        QCOMPARE(table()->rectForRowAtIndexPath(IndexPath::indexPathForRow_inSection(0, 0)).height(), 60.0);
        QCOMPARE(table()->rectForRowAtIndexPath(IndexPath::indexPathForRow_inSection(0, 3)).height(), 90.0);
        QCOMPARE(table()->numberOfRowsInSection(0), 1);
        QCOMPARE(table()->cellForRowAtIndexPath(IndexPath::indexPathForRow_inSection(0, 0))->textLabel()->text(),
                 QStringLiteral("打开app,默认进入地图界面,显示司机信息"));
        QCOMPARE(table()->cellForRowAtIndexPath(IndexPath::indexPathForRow_inSection(0, 3))->textLabel()->text(),
                 QStringLiteral("订单界面,点击导航栏历史订单,显示所有历史订单信息,点击右边点评按钮,即可进入点评界面"));
        // The third answer is read from the data array, because its section stays closed and has
        // no cell.
        QCOMPARE(m_screen->aAssistInfoArr().at(2).aContentStr(),
                 QStringLiteral("进入app,登录成功,点击订单,即可显示我的当前订单和历史订单"));
    }

    void rowHeightGrowsEveryTwentyUnits_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<double>("height");
        // Heights step by 30 for each full 20 characters: 19 gives 30, 20 gives 60, 72 (three full
        // twenties) gives 120, and an empty answer still gets 30.
        QTest::newRow("19") << 19 << 30.0;
        QTest::newRow("20") << 20 << 60.0;
        QTest::newRow("72") << 72 << 120.0;
        QTest::newRow("empty") << 0 << 30.0;
    }
    void rowHeightGrowsEveryTwentyUnits()
    {
        QFETCH(int, length);
        QFETCH(double, height);
        QCOMPARE(AssistViewController::rowHeightForAnswer(QString(length, QLatin1Char('x'))), height);
    }

    void aHeaderTellsItsDelegateWhatItNowShows()
    {
        Recorder recorder;
        // The header is built directly at 320 by 40, with title "q", section 2, starting open, and
        // the recorder as delegate.
        AssistView header(QRectF(0, 0, 320, 40), QStringLiteral("q"), 2, true, &recorder);
        // The arrow sits 40 points in from the right edge, centred in the 40-point height: 320 -
        // 40 = 280 and (40 - 10) / 2 = 15.
        QCOMPARE(header.aIsOpenedBtn()->frame(), QRectF(280, 15, 10, 10));
        // The button takes no touches, so taps on it reach the header's gesture.
        QVERIFY(!header.aIsOpenedBtn()->isUserInteractionEnabled());
        header.handleTapGesture();
        header.handleTapGesture();
        // Because the header starts open, the first tap closes it and reports "close 2", and the
        // second opens it and reports "open 2".
        QCOMPARE(recorder.calls, (QStringList{QStringLiteral("close 2"), QStringLiteral("open 2")}));
        header.setADelegate(nullptr);
        header.handleTapGesture(); // nobody to tell
        // With no delegate, the tap still toggles the header, here back to closed.
        QVERIFY(!header.aIsOpenedBtn()->isSelected());
    }
};

VEROLT_UI_TEST_MAIN(TestAssistViewController)
#include "tst_AssistViewController.moc"
