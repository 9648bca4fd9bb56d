// The application object: its delegate hears launch, incoming URLs and termination;
// URLs go out through the foundation's opener; pictures come by file name; bar tints
// reach every bar.
#include "ScreenCapture.h"
#include "UiTestDriver.h"

#include "core/VirtualClockScope.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/SystemLog.h"
#include "platform/foundation/UrlOpener.h"
#include "platform/ui/application/Application.h"
#include "platform/ui/core/Appearance.h"
#include "platform/ui/core/Font.h"
#include "platform/ui/core/Image.h"
#include "platform/ui/navigation/NavigationBar.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/navigation/TabBar.h"
#include "platform/ui/navigation/TabBarController.h"
#include "platform/ui/navigation/ViewController.h"
#include "platform/ui/navigation/Window.h"

#include <QBackingStore>
#include <QPainter>
#include <QtTest>

namespace {
// Records each delegate callback as one string in heard, in the order received, so a test can
// compare the whole sequence in one QCOMPARE.
class AppJournal : public ApplicationDelegate
{
public:
    bool application_didFinishLaunchingWithOptions(Application *, const QVariantMap &) override
    {
        heard << "launch";
        return true;
    }
    bool application_handleOpenURL(Application *, const QString &url) override
    {
        heard << "handle " + url;
        return true;
    }
    bool application_openURL_sourceApplication_annotation(Application *, const QString &url, const QString &source,
                                                          const QVariant &) override
    {
        heard << "open " + url + " from " + source;
        // Returning false lets the test see that handleIncomingURL with a source application
        // passes the delegate's refusal back to its caller.
        return false;
    }
    void applicationWillTerminate(Application *) override { heard << "terminate"; }
    QStringList heard;
};
} // namespace

class TestApplication : public QObject
{
    Q_OBJECT
private slots:
    // Runs after every test slot. It deletes the key window a test showed and resets the shared
    // appearance and the resource root. It also detaches the delegate, because the journal a test
    // installs lives on that test's stack and would dangle once the test returns.
    void cleanup()
    {
        delete Window::keyWindow();
        Appearance::resetForTesting();
        Bundle::setResourceRootForTesting(QString());
        Application::sharedApplication().setDelegate(nullptr);
    }

    void delegateHearsLaunchUrlsAndTermination()
    {
        AppJournal journal;
        Application &app = Application::sharedApplication();
        app.setDelegate(&journal);
        // Order matters: the journal expects the launch first, then one entry per incoming URL,
        // then a single termination.
        app.finishLaunching();
        // Without a source application the URL reaches application_handleOpenURL. With one, it
        // reaches the annotation callback, whose false becomes the result.
        QVERIFY(app.handleIncomingURL("wx00000000standin://platformId=wechat"));
        QVERIFY(!app.handleIncomingURL("wx00000000standin://x", "com.example.messaging"));
        app.terminate();
        app.terminate(); // once only
        QCOMPARE(journal.heard, QStringList({"launch", "handle wx00000000standin://platformId=wechat",
                                             "open wx00000000standin://x from com.example.messaging", "terminate"}));
    }

    // The status bar's clock shows the minute it is though nothing else is drawn, and
    // wakes the window once a minute for it, no more.
    void statusBarClockShowsTheCurrentMinute()
    {
        // The clock starts thirty seconds into the minute. The 180 one-second steps below
        // therefore cross a minute at 30 s, 90 s and 150 s (12:01, 12:02, 12:03), which is why
        // exactly three update requests are expected.
        VirtualClockScope clock(QDateTime(QDate(2026, 1, 1), QTime(12, 0, 30), Qt::UTC));
        Window *window = UiTestDriver::showRoot(new ViewController);
        UiTestDriver::settle(0.1);
        // The strip along the top of the 320-wide window where the clock is drawn; only this part
        // is compared before and after.
        const QRect bar(0, 0, 320, 20);
        const QImage first = ScreenCapture::shown(window).copy(bar);
        QVERIFY(!first.isNull());
        // Counts UpdateRequest events reaching the window and returns false, so each request is
        // still delivered and painted as usual.
        struct Repaints : QObject
        {
            int count = 0;
            bool eventFilter(QObject *, QEvent *e) override
            {
                count += e->type() == QEvent::UpdateRequest;
                return false;
            }
        } repaints;
        window->installEventFilter(&repaints);
        for (int second = 0; second < 3 * 60; ++second) {
            // Each second the shown image is compared with a fresh render; a false result ends the
            // test at once.
            clock.advanceSeconds(1);
            if (!UiTestDriver::failIfShownDiffersFromRender())
                return;
        }
        window->removeEventFilter(&repaints);
        QCOMPARE(repaints.count, 3);
        // After three minute changes, the strip must differ from the first capture.
        QVERIFY(ScreenCapture::shown(window).copy(bar) != first);
    }

    // The repaint check lets pending updates run before it judges; paint that no update
    // will ever cover must still fail it.
    void paintLeftBehindFailsTheRepaintCheck()
    {
        Window *window = UiTestDriver::showRoot(new ViewController);
        UiTestDriver::settle(0.1);
        // A settled window must first match its render, so any later difference comes from the
        // paint below.
        QVERIFY(ScreenCapture::shownDiffersFromRender(window, "left-behind").isEmpty());
        // Paints straight into the backing store's image, which the static_cast assumes it is, so
        // no update request is queued to redraw that spot.
        QImage *store = static_cast<QImage *>(window->backingStore()->paintDevice());
        QPainter(store).fillRect(QRect(100, 200, 40, 40), Qt::red);
        const QString fault = ScreenCapture::shownDiffersFromRender(window, "left-behind");
        // The 40 × 40 square is 1600 pixels, the count the fault message must name.
        QVERIFY2(fault.contains("1600 pixels"), qPrintable(fault));
    }

    void urlsGoOutThroughTheOpener()
    {
        QStringList opened;
        // Every URL the opener is given lands in opened; returning true is the success openURL
        // should then report.
        UrlOpener::setRecorderForTesting([&](const QString &u) {
            opened << u;
            return true;
        });
        QVERIFY(Application::sharedApplication().openURL("tel://4000000000"));
        // Reset straight after the call, so later tests go through the opener without this
        // recorder.
        UrlOpener::setRecorderForTesting(nullptr);
        QCOMPARE(opened, QStringList({"tel://4000000000"}));
    }

    void appFontRendersChinese()
    {
        QVERIFY(!Font::systemFamily().isEmpty());
        // A missing preferred family only warns; the glyph check below still requires the family
        // actually chosen to cover Chinese.
        if (Font::systemFamily() != QLatin1String("WenQuanYi Micro Hei"))
            qWarning("no WenQuanYi Micro Hei on this machine; using %s", qPrintable(Font::systemFamily()));
        QVERIFY(QFontMetricsF(Font::systemFontOfSize(17)).inFont(QChar(0x4EE3))); // 代
    }

    void imagesComeByFileName()
    {
        // From the tests' source folder: built through ccache, this file's own path is
        // relative and QFINDTESTDATA looks for it from the wrong folder.
        Bundle::setResourceRootForTesting(QStringLiteral(QT_TESTCASE_SOURCEDIR "/platform/ui/data"));
        // Resolved against the resource root set above; the picture there is 20 × 20.
        const Image img = Image::imageNamed("tab_test.png");
        QVERIFY(!img.isNull());
        QCOMPARE(img.size(), QSizeF(20, 20));
        QStringList logged;
        // Log lines are collected so the test can require that a missing picture yields a null
        // image and exactly one message naming the file.
        SystemLog::setSinkForTesting([&](const QString &l) { logged << l; });
        QVERIFY(Image::imageNamed("no_such_picture.png").isNull());
        SystemLog::setSinkForTesting(nullptr);
        QCOMPARE(logged.size(), 1);
        QVERIFY(logged.first().contains("no_such_picture"));
    }

    void barTintsReachEveryBar()
    {
        auto *tabs = new TabBarController();
        auto *nav = new NavigationController(new ViewController());
        tabs->setViewControllers({nav});
        UiTestDriver::showRoot(tabs); // bars made before the tints were set
        // Tints are set on the shared appearance only after both bars exist. The values must
        // therefore reach bars already on screen, through their getters and in the drawn pixels.
        Appearance::navigationBar().setBarTintColor(QColor(0x1E, 0x90, 0xFF));
        Appearance::tabBar().setBarTintColor(QColor(0x1F, 0x1F, 0x1F));
        QCOMPARE(nav->navigationBar()->barTintColor(), QColor(0x1E, 0x90, 0xFF));
        QCOMPARE(tabs->tabBar()->barTintColor(), QColor(0x1F, 0x1F, 0x1F));
        const QImage img = ScreenCapture::grab(Window::keyWindow());
        // y 60 falls inside the navigation bar and y 565 inside the tab bar at the bottom of the
        // window.
        QCOMPARE(ScreenCapture::colorAt(img, QPointF(5, 60)), QColor(0x1E, 0x90, 0xFF));
        QCOMPARE(ScreenCapture::colorAt(img, QPointF(5, 565)), QColor(0x1F, 0x1F, 0x1F));
    }
};

VEROLT_UI_TEST_MAIN(TestApplication)
#include "tst_Application.moc"
