// The share sheet: its targets with their pictures, the index each tap reports, the
// cancel button last, and that every tap closes it while the dimmed screen does not.
#include "ScreenCapture.h"
#include "UiTestDriver.h"
#include "core/VirtualClockScope.h"

#include "platform/services/ShareSheet.h"
#include "platform/ui/core/Image.h"
#include "platform/ui/navigation/ViewController.h"
#include "platform/ui/navigation/Window.h"

#include <QPointer>
#include <QtTest>

#include <memory>

namespace {
// Keeps every index the sheet reports, so a test can tell which button a tap hit and how many taps
// were reported.
struct Recorder : ShareSheetDelegate
{
    QList<int> taps;
    void shareSheet_clickedButtonAtIndex(ShareSheet *, int index) override { taps << index; }
};
} // namespace

class TestShareSheet : public QObject
{
    Q_OBJECT

private:
    // Held by pointer so init can make a new virtual clock for each test and cleanup can end it.
    std::unique_ptr<VirtualClockScope> m_clock;
    Recorder m_recorder;

    // Shows a plain root screen and opens a sheet on its view with three targets and a cancel
    // text. The QPointer lets a test see when the sheet has been deleted.
    QPointer<ShareSheet> show()
    {
        auto *screen = new ViewController();
        UiTestDriver::showRoot(screen);
        auto *sheet = new ShareSheet(QStringLiteral("分享给好友"), &m_recorder, QStringLiteral("关闭"),
                                     {{QStringLiteral("微信"), Image::imageNamed(QStringLiteral("sns_chat2.png"))},
                                      {QStringLiteral("朋友圈"), Image::imageNamed(QStringLiteral("sns_quan2.png"))},
                                      {QStringLiteral("短信"), Image::imageNamed(QStringLiteral("sns_message2.png"))}});
        sheet->showInView(screen->view());
        return sheet;
    }

private slots:
    void init()
    {
        m_clock = std::make_unique<VirtualClockScope>();
        // The recorder is a member that lives across tests, so taps from the previous test are
        // cleared.
        m_recorder.taps.clear();
    }
    void cleanup()
    {
        delete Window::keyWindow();
        m_clock.reset();
    }

    void eachTapReportsItsIndexAndCloses_data()
    {
        QTest::addColumn<int>("index");
        QTest::newRow("微信") << 0;
        QTest::newRow("朋友圈") << 1;
        QTest::newRow("短信") << 2;
        QTest::newRow("关闭") << 3;
    }
    void eachTapReportsItsIndexAndCloses()
    {
        QFETCH(int, index);
        QPointer<ShareSheet> sheet = show();
        // While it is open, the sheet is the one and only entry in visibleShareSheets.
        QCOMPARE(ShareSheet::visibleShareSheets(), QList<ShareSheet *>{sheet.data()});
        // Three targets plus cancel, with cancel placed after the targets at index 3.
        QCOMPARE(sheet->numberOfButtons(), 4);
        QCOMPARE(sheet->cancelButtonIndex(), 3);
        for (int i = 0; i < 3; ++i)
            QVERIFY(!sheet->imageAtIndex(i).isNull());
        // The screen is captured on the first row only.
        if (index == 0)
            ScreenCapture::capture(UiTestDriver::window()->rootViewController(), QStringLiteral("share-sheet"));

        // Taps the centre of the button's rectangle, which must report exactly that button's
        // index.
        QVERIFY(UiTestDriver::tap(sheet, sheet->rectForButtonAtIndex(index).center()));
        QCOMPARE(m_recorder.taps, QList<int>{index});
        QVERIFY(ShareSheet::visibleShareSheets().isEmpty());
        // The sheet is deleted later rather than at once, so deferred deletes are flushed before
        // the pointer is expected to be null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!sheet);
    }

    void theDimmedScreenDoesNotCloseIt()
    {
        QPointer<ShareSheet> sheet = show();
        // This point lies outside every button; tapping there must report nothing and leave the
        // sheet open.
        QVERIFY(UiTestDriver::tap(sheet, QPointF(160, 60)));
        QVERIFY(m_recorder.taps.isEmpty());
        QCOMPARE(ShareSheet::visibleShareSheets().size(), 1);
        // The targets lie side by side in one row, above the cancel button.
        const QRectF chat = sheet->rectForButtonAtIndex(0), sms = sheet->rectForButtonAtIndex(2);
        QCOMPARE(chat.top(), sms.top());
        // The small allowance absorbs rounding in the computed layout.
        QVERIFY(chat.right() <= sheet->rectForButtonAtIndex(1).left() + 0.01);
        QVERIFY(sms.bottom() <= sheet->rectForButtonAtIndex(3).top());
    }
};

VEROLT_UI_TEST_MAIN(TestShareSheet)
#include "tst_ShareSheet.moc"
