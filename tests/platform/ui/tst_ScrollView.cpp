// A plain scroll view: subviews lie on the content, paging stops on whole pages, and
// every offset of a drag reaches scrollViewDidScroll, overscrolled ones included.
#include "UiTestDriver.h"

#include "platform/foundation/Clock.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/navigation/Window.h"

#include <QtTest>

namespace {
class Pages : public ViewController, public ScrollViewDelegate
{
public:
    ScrollView *scroll = nullptr;
    // Horizontal offsets from every scrollViewDidScroll call, in the order reported.
    QList<double> offsets;
    // Counts decelerations that came to rest. Each drag in pagingStopsOnWholePages should produce
    // exactly one.
    int ended = 0;
    void viewDidLoad() override
    {
        scroll = new ScrollView(QRectF(0, 0, 320, 568));
        // Four pages of 320. Each page holds a label 100 points in from its left edge, so a page
        // can be checked by its label's visibility.
        scroll->setContentSize(QSizeF(320 * 4, 568));
        scroll->setPagingEnabled(true);
        scroll->setDelegate(this);
        for (int i = 0; i < 4; ++i) {
            auto *l = new Label(QRectF(320 * i + 100, 200, 120, 30));
            l->setText(QStringLiteral("第%1页").arg(i + 1));
            scroll->addSubview(l);
        }
        view()->addSubview(scroll);
    }
    void scrollViewDidScroll(ScrollView *s) override { offsets << s->contentOffset().x(); }
    void scrollViewDidEndDecelerating(ScrollView *) override { ++ended; }
};
} // namespace

class TestScrollView : public QObject
{
    Q_OBJECT
private:
    Pages *pages = nullptr;

private slots:
    void init()
    {
        Clock::useVirtualTime();
        pages = new Pages();
        UiTestDriver::showRoot(pages);
        // Cleared after showing, so offsets reported during the first layout are not counted.
        pages->offsets.clear();
    }
    void cleanup()
    {
        delete Window::keyWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Clock::useRealTime();
    }

    void pagingStopsOnWholePages_data()
    {
        QTest::addColumn<double>("dragX");
        QTest::addColumn<double>("page");
        // A drag of 100 is under half of the 320-point page, so the view falls back to page 0. A
        // drag of 200 is past half, so it goes on to page 1 at offset 320.
        QTest::newRow("a short drag falls back") << -100.0 << 0.0;
        QTest::newRow("past half a page goes on") << -200.0 << 1.0;
    }
    void pagingStopsOnWholePages()
    {
        QFETCH(double, dragX);
        QFETCH(double, page);
        UiTestDriver::drag(QPointF(260, 300), QPointF(260 + dragX, 300));
        UiTestDriver::settle(0.5);
        QCOMPARE(pages->scroll->contentOffset().x(), page * 320);
        QCOMPARE(pages->ended, 1);
        // The label numbered page plus 1 (第1页 or 第2页) must be the one on screen.
        QVERIFY(UiTestDriver::findLabel(QStringLiteral("第%1页").arg(int(page) + 1))->isVisibleOnScreen());
    }

    void overscrollBeforeTheFirstPageIsReported()
    {
        // A 160-point drag to the right from offset 0. The content follows past the first page by
        // at least 70 points, and those negative offsets are reported.
        UiTestDriver::drag(QPointF(60, 300), QPointF(220, 300));
        QVERIFY(!pages->offsets.isEmpty());
        QVERIFY(*std::min_element(pages->offsets.begin(), pages->offsets.end()) <= -70);
        UiTestDriver::settle(0.5);
        QCOMPARE(pages->scroll->contentOffset().x(), 0.0);
        // After springing back, the last report is 0, so the return to rest is reported as well.
        QCOMPARE(pages->offsets.last(), 0.0);
    }

    void noBounceMeansNoOverscroll()
    {
        pages->scroll->setBounces(false);
        UiTestDriver::drag(QPointF(60, 300), QPointF(220, 300));
        // With bouncing off, the same drag never takes the offset below 0.
        for (double o : pages->offsets)
            QVERIFY(o >= 0);
    }

    void offsetSetInCodeIsReportedToo()
    {
        pages->scroll->setContentOffset(QPointF(640, 0));
        QCOMPARE(pages->offsets, QList<double>({640}));
        // Setting the same offset again reports nothing, so the list keeps one entry.
        pages->scroll->setContentOffset(QPointF(640, 0)); // no change, no report
        QCOMPARE(pages->offsets.size(), 1);
    }
};

VEROLT_UI_TEST_MAIN(TestScrollView)
#include "tst_ScrollView.moc"
