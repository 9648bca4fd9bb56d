// The nearby-driver list: one row per driver of the list it was handed, nothing before,
// rows that keep their own stars when reused, and a tap that hands the driver on.
#include "ScreenCapture.h"
#include "UiTestDriver.h"
#include "ordering/CustomTableView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/core/Image.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/navigation/ViewController.h"
#include "platform/ui/navigation/Window.h"
#include "ui/RatingView.h"

#include <QtTest>

namespace {

// Builds driver number i: the name, experience and driver number carry i, and the distance is i ×
// 100 metres, so driver 3 reads 300米. The job count is fixed at 12 and the phone is empty.
DriverInfo driver(int i, const QString &status, float level)
{
    return DriverInfo(Image::imageNamed(QStringLiteral("driver_default.png")).toQImage(),
                      QStringLiteral("司机%1").arg(i), status, level, QStringLiteral("%1年").arg(i), 12,
                      QStringLiteral("%1米").arg(i * 100), QString(), 30, 120, QStringLiteral("HZ%1").arg(i));
}

// Serves as the list's delegate and records each driver handed on, by its driver number, together
// with the flag telling whether the pick came from the map.
class Picks : public CustomMapAndTableProtocol
{
public:
    QList<QPair<QString, bool>> picks;
    void enterDriverInfoCenterWithDic_withBool(const DriverInfo &d, bool fromMap) override
    {
        picks.append({d.dDriverBh(), fromMap});
    }
};

} // namespace

class TestCustomTableView : public QObject
{
    Q_OBJECT
    QPointer<ViewController> m_host;
    CustomTableView *m_list = nullptr;
    // One Picks lives as long as the test object and so spans every test slot, which is why init
    // clears its record each time.
    Picks m_picks;

    // Looks up the row's cell in section 0 through the table's own lookup.
    TableViewCell *cell(int row)
    {
        return m_list->cTableView()->cellForRowAtIndexPath(IndexPath::indexPathForRow_inSection(row, 0));
    }
    // Reads the label tagged tag in the given row; the tag must name a Label, because the cast is
    // unchecked.
    QString text(int row, int tag) { return static_cast<Label *>(cell(row)->viewWithTag(tag))->text(); }

private slots:
    void init()
    {
        m_host = new ViewController;
        UiTestDriver::showRoot(m_host);
        // A 320 × 455 list placed on the host's view, handing its taps to m_picks.
        m_list = new CustomTableView(QRectF(0, 0, 320, 455));
        m_list->setCDelegate(&m_picks);
        m_host->view()->addSubview(m_list);
        m_picks.picks.clear();
    }
    // Deleting the key window ends what init showed; m_host is a QPointer, so it reads null once
    // its object is deleted.
    void cleanup() { delete Window::keyWindow(); }

    void noListNoRows()
    {
        // A reload with no list ever set, then one with an empty list: both must give zero rows.
        m_list->customReloadTableView();
        QCOMPARE(m_list->cTableView()->numberOfRowsInSection(0), 0);
        m_list->setCMutInfoArr(QList<DriverInfo>());
        m_list->customReloadTableView();
        QCOMPARE(m_list->cTableView()->numberOfRowsInSection(0), 0);
    }

    void showsEachDriver()
    {
        // Statuses "1", "3" and a null one: only "1" reads 空闲 in green, and both others fall back
        // to 预约 in red.
        m_list->setCMutInfoArr(QList<DriverInfo>{driver(1, QStringLiteral("1"), 8.5f),
                                                 driver(2, QStringLiteral("3"), 2), driver(3, QString(), 10)});
        m_list->customReloadTableView();
        UiTestDriver::waitForMainQueue();
        QCOMPARE(m_list->cTableView()->numberOfRowsInSection(0), 3);
        QCOMPARE(text(0, CustomTableView::StatusTag), QStringLiteral("空闲"));
        QCOMPARE(static_cast<Label *>(cell(0)->viewWithTag(CustomTableView::StatusTag))->textColor(),
                 QColor(Qt::green));
        QCOMPARE(text(1, CustomTableView::StatusTag), QStringLiteral("预约"));
        QCOMPARE(static_cast<Label *>(cell(1)->viewWithTag(CustomTableView::StatusTag))->textColor(), QColor(Qt::red));
        QCOMPARE(text(2, CustomTableView::StatusTag), QStringLiteral("预约"));
        QCOMPARE(static_cast<Label *>(cell(2)->viewWithTag(CustomTableView::StatusTag))->textColor(), QColor(Qt::red));
        QCOMPARE(text(0, CustomTableView::JobsTag), QStringLiteral("服务:12次"));
        QCOMPARE(text(1, CustomTableView::ExperienceTag), QStringLiteral("驾龄:2年"));
        QCOMPARE(text(2, CustomTableView::DistanceTag), QStringLiteral("300米"));
        // Level 8.5 shows as rating 8, with the fraction dropped.
        QCOMPARE(static_cast<RatingView *>(cell(0)->viewWithTag(CustomTableView::StarsTag))->rating(), 8);
        ScreenCapture::capture(m_host, QStringLiteral("driver-list"));
    }

    void reusedRowsKeepFiveStarsOfTheirOwn()
    {
        QList<DriverInfo> many;
        // Levels cycle through 0 to 10, so row 25 expects 25 % 11 = 3.
        for (int i = 0; i < 30; ++i)
            many.append(driver(i, QStringLiteral("1"), float(i % 11)));
        m_list->setCMutInfoArr(many);
        // Repeated reloads and the jump to row 25 make the table reuse cells. A reused cell must
        // still hold exactly five star views, with none added on each pass.
        for (int pass = 0; pass < 3; ++pass)
            m_list->customReloadTableView();
        m_list->cTableView()->scrollToRowAtIndexPath_atScrollPosition_animated(
            IndexPath::indexPathForRow_inSection(25, 0), TableViewScrollPosition::Top, false);
        UiTestDriver::waitForMainQueue();
        for (TableViewCell *c : m_list->cTableView()->visibleCells()) {
            auto *stars = static_cast<RatingView *>(c->viewWithTag(CustomTableView::StarsTag));
            QCOMPARE(stars->subviews().size(), 5);
            const int row = m_list->cTableView()->indexPathForCell(c).row();
            QCOMPARE(stars->rating(), row % 11);
        }
    }

    void aTapHandsTheDriverOn()
    {
        m_list->setCMutInfoArr(QList<DriverInfo>{driver(1, QStringLiteral("1"), 8), driver(2, QStringLiteral("1"), 8),
                                                 driver(3, QStringLiteral("2"), 8)});
        m_list->customReloadTableView();
        // Row 2 holds driver 3, whose status "2" is not free; the tap still hands it on, exactly
        // once, with fromMap false because it came from the list.
        QVERIFY(UiTestDriver::tapRow(m_list->cTableView(), IndexPath::indexPathForRow_inSection(2, 0)));
        QCOMPARE(m_picks.picks.size(), 1);
        QCOMPARE(m_picks.picks.first().first, QStringLiteral("HZ3"));
        QCOMPARE(m_picks.picks.first().second, false);
    }
};

VEROLT_UI_TEST_MAIN(TestCustomTableView)
#include "tst_CustomTableView.moc"
