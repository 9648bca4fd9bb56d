// The first-run guide: its pages for the phone's height, the go button, the pull past
// the last page that asks for the service terms exactly once, and accepting them.
#include "FakeWebEngine.h"
#include "ScreenCapture.h"
#include "TestWorld.h"
#include "UiTestDriver.h"

#include "config/Settings.h"
#include "net/HtmlObject.h"
#include "net/RunTimeShare.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/application/Application.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/core/Image.h"
#include "platform/ui/core/Screen.h"
#include "platform/ui/core/View.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/navigation/NavigationItem.h"
#include "platform/ui/navigation/Window.h"
#include "service/GuideViewController.h"
#include "ui/ProtocolViewController.h"

#include <QPointer>
#include <QtTest>
#include <memory>

// Walks through the first-run guide as start-up shows it: a paged scroll view of four full-screen
// pictures pushed over a navigation root and sized for a 480- or 568-point-tall screen. Tests set
// the scroll offset directly, or drag with a finger, to check which pictures are loaded, where the
// go button sits, and that pulling 60 points past the last page or pressing go presents the terms
// in a navigation controller exactly once. Others use FakeWebEngine to count engine starts and
// page loads, and the last test accepts the terms and expects the first-run flag to be cleared.
// init counts calls to the terms' exit handler, and cleanup fails if any call happened.
class TestGuideViewController : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestWorld> m_world;
    QPointer<NavigationController> m_nav;
    QPointer<GuideViewController> m_guide;
    // Counts calls made to the terms' exit handler; each test must end with none.
    int m_exits = 0;

    // The guide as start-up shows it: pushed over a tab's root, in the window.
    void showGuide(double screenHeight = 568)
    {
        // Set before the guide is made, so that it picks the pictures and sizes for this height.
        Screen::setBoundsForTesting(QRectF(0, 0, 320, screenHeight));
        auto *root = new ViewController();
        m_nav = new NavigationController(root);
        UiTestDriver::showRoot(m_nav);
        m_guide = new GuideViewController();
        m_guide->setHidesBottomBarWhenPushed(true);
        m_nav->pushViewController_animated(m_guide, true);
        UiTestDriver::settle();
    }
    // Takes the first subview of the guide's view; the result is null if that view is not a
    // ScrollView.
    ScrollView *scrollView() const { return qobject_cast<ScrollView *>(m_guide->view()->subviews().value(0)); }
    QList<ImageView *> pages() const
    {
        QList<ImageView *> found;
        for (View *v : scrollView()->contentView()->subviews())
            if (auto *page = qobject_cast<ImageView *>(v))
                found << page;
        return found;
    }
    // Returns the first button among the scroll content, or nullptr when there is none.
    Button *goButton() const
    {
        for (View *v : scrollView()->contentView()->subviews())
            if (auto *b = qobject_cast<Button *>(v))
                return b;
        return nullptr;
    }
    ProtocolViewController *presentedTerms() const
    {
        // The terms are presented wrapped in a navigation controller, so anything else that is
        // presented counts as no terms.
        auto *nav = qobject_cast<NavigationController *>(m_guide->presentedViewController());
        return nav ? qobject_cast<ProtocolViewController *>(nav->topViewController()) : nullptr;
    }

private slots:
    void init()
    {
        m_world = std::make_unique<TestWorld>(TestWorld::NoServer);
        m_exits = 0;
        ProtocolViewController::setExitHandlerForTesting([this](int) { ++m_exits; });
    }
    void cleanup()
    {
        QCOMPARE(m_exits, 0); // nothing here refuses the terms
        ProtocolViewController::setExitHandlerForTesting(nullptr);
        // Dropping the root and draining the main queue lets work queued by this test's screens
        // run before the shared state is reset for the next test.
        if (Window *w = UiTestDriver::window())
            w->setRootViewController(nullptr);
        UiTestDriver::waitForMainQueue();
        Screen::setBoundsForTesting(QRectF(0, 0, 320, 568));
        Application::sharedApplication().setStatusBarHidden(false);
        UserDefaults::standardUserDefaults().resetForTesting();
        m_world.reset();
    }

    void pagesFitTheScreenHeight_data()
    {
        QTest::addColumn<double>("height");
        QTest::addColumn<QString>("pattern");
        QTest::newRow("568 points") << 568.0 << "help%1_i5.png";
        QTest::newRow("480 points") << 480.0 << "help%1.png";
    }
    void pagesFitTheScreenHeight()
    {
        QFETCH(double, height);
        QFETCH(QString, pattern);
        showGuide(height);
        ScrollView *scroll = scrollView();
        QVERIFY(scroll);
        QCOMPARE(scroll->frame(), QRectF(0, 0, 320, height));
        // The four pages sit side by side: 4 × 320 = 1280 wide.
        QCOMPARE(scroll->contentSize(), QSizeF(1280, height));
        QVERIFY(scroll->isPagingEnabled());
        QVERIFY(!scroll->showsHorizontalScrollIndicator());
        QCOMPARE(scroll->delegate(), static_cast<ScrollViewDelegate *>(m_guide.data()));

        const QList<ImageView *> shown = pages();
        QCOMPARE(shown.size(), 4);
        // Only the page shown and its neighbours hold their full-screen pictures.
        const auto picturesAre = [&](const QList<bool> &held) {
            for (int i = 0; i < 4; ++i) {
                QCOMPARE(shown.at(i)->frame(), QRectF(320 * i, 0, 320, height));
                const Image expected = Image::imageNamed(pattern.arg(i + 1));
                QVERIFY2(!expected.isNull(), qPrintable(pattern.arg(i + 1)));
                if (held.at(i))
                    QVERIFY2(shown.at(i)->image() == expected, qPrintable(pattern.arg(i + 1)));
                else
                    QVERIFY2(shown.at(i)->image().isNull(), qPrintable(pattern.arg(i + 1)));
            }
        };
        // At offset 0, page 1 is shown with page 2 as its neighbour; at 640, page 3 is shown with
        // pages 2 and 4; at 960, the last page is shown with page 3.
        picturesAre({true, true, false, false});
        scroll->setContentOffset(QPointF(640, 0));
        picturesAre({false, true, true, true});
        scroll->setContentOffset(QPointF(960, 0));
        picturesAre({false, false, true, true});
        scroll->setContentOffset(QPointF(0, 0));
        Button *go = goButton();
        QVERIFY(go);
        // The go button sits on the last page, 960 + 265 = 1225 across and 100 points above the
        // bottom.
        QCOMPARE(go->frame(), QRectF(1225, height - 100, 65, 45));
        QVERIFY(go->imageForState(ControlState::Normal) == Image::imageNamed(QStringLiteral("btn_go.png")));

        // Full screen: no navigation bar, no status bar, no tab bar under the pictures.
        QVERIFY(m_nav->isNavigationBarHidden());
        QVERIFY(Application::sharedApplication().isStatusBarHidden());
        QVERIFY(m_guide->view()->isVisibleOnScreen());

        // 500 falls between the two tested heights, so each height gets its own capture names.
        const QString suffix = height > 500 ? QStringLiteral("568") : QStringLiteral("480");
        for (int i = 0; i < 4; ++i) {
            scroll->setContentOffset(QPointF(320 * i, 0));
            QVERIFY(!ScreenCapture::capture(m_nav, QStringLiteral("guide-%1-page%2").arg(suffix).arg(i + 1)).isEmpty());
        }
        // Viewing the pages, including the last one, presents nothing.
        QVERIFY(!m_guide->presentedViewController());
    }

    void pullingPastTheLastPagePresentsTheTermsOnce_data()
    {
        QTest::addColumn<QList<double>>("offsets");
        QTest::addColumn<bool>("presented");
        QTest::newRow("resting on the last page") << QList<double>{320, 640, 960} << false;
        // The terms need the offset to reach 960 + 60 = 1020; 1019 is one point short.
        QTest::newRow("59 points past it") << QList<double>{960, 1019} << false;
        QTest::newRow("60 points past it") << QList<double>{960, 1020} << true;
        // Once the mark has been passed, later offsets on either side of it must not present a
        // second screen.
        QTest::newRow("events keep coming") << QList<double>{960, 1020, 1030, 1045, 1030, 1020, 990, 960} << true;
        // 1010 is only 50 points past the last page, so returning to 960 presents nothing.
        QTest::newRow("pulled back before the mark") << QList<double>{960, 1010, 960} << false;
    }
    void pullingPastTheLastPagePresentsTheTermsOnce()
    {
        QFETCH(QList<double>, offsets);
        QFETCH(bool, presented);
        showGuide();
        QList<ViewController *> seen;
        for (double x : offsets) {
            scrollView()->setContentOffset(QPointF(x, 0));
            // Collects each distinct presented screen, so a second presentation would raise the
            // count.
            if (ViewController *p = m_guide->presentedViewController(); p && !seen.contains(p))
                seen << p;
        }
        UiTestDriver::settle();
        QCOMPARE(seen.size(), presented ? 1 : 0);
        QCOMPARE(presentedTerms() != nullptr, presented);
        if (presented) {
            ProtocolViewController *terms = presentedTerms();
            QCOMPARE(terms->navigationItem()->title(), ProtocolPageTitle);
            QCOMPARE(terms->hHtmlUrl(), HtmlObject::getCompanyProtocolURL());
            QCOMPARE(terms->pDelegate(), static_cast<EnterMapViewProtocol *>(m_guide.data()));
        }
    }

    void aFingerDragPastTheLastPagePresentsTheTerms()
    {
        showGuide();
        for (int page = 1; page <= 3; ++page) {
            // Each right-to-left drag moves exactly one page.
            UiTestDriver::drag(QPointF(290, 300), QPointF(30, 300));
            UiTestDriver::settle();
            QCOMPARE(scrollView()->contentOffset().x(), 320.0 * page);
        }
        QVERIFY(!m_guide->presentedViewController());
        // From the last page, this drag pulls the content past the 60-point mark.
        UiTestDriver::drag(QPointF(290, 300), QPointF(50, 300), 16);
        UiTestDriver::settle();
        QVERIFY(presentedTerms());
        // The pictures spring back to the last page under the terms.
        QCOMPARE(scrollView()->contentOffset().x(), 960.0);
        QVERIFY(!ScreenCapture::capture(m_nav, QStringLiteral("guide-terms")).isEmpty());
    }

    void goButtonPresentsTheTermsAndNothingMoreWhileTheyShow()
    {
        showGuide();
        scrollView()->setContentOffset(QPointF(960, 0));
        UiTestDriver::settle();
        // Where the button shows on the last page (its right edge lies off the screen).
        const QRectF go = goButton()->frame().translated(-scrollView()->contentOffset());
        QVERIFY(go.center().x() < 320);
        QVERIFY(UiTestDriver::tapAt(go.center()));
        UiTestDriver::settle();
        QPointer<ViewController> first = m_guide->presentedViewController();
        QVERIFY(presentedTerms());
        // The button is still in the view tree under the terms; asking again changes nothing.
        m_guide->handleEnterPress();
        // Pulling past the mark again while the terms show also changes nothing.
        scrollView()->setContentOffset(QPointF(1040, 0));
        UiTestDriver::settle();
        // The same presented screen, still alive, shows that no second presentation replaced the
        // first.
        QCOMPARE(m_guide->presentedViewController(), first.data());
        QVERIFY(first);
    }

    // The web engine's start stalls the main thread: it runs while the customer reads the
    // last pictures, never while they move, so the terms then show their page at once.
    void theLastPicturesPrepareTheWebEngine()
    {
        FakeWebEngine engine;
        showGuide();
        scrollView()->setContentOffset(QPointF(320, 0));
        UiTestDriver::settle();
        // On page 2 the engine has not yet started.
        QVERIFY(!WebView::isEngineReady());
        scrollView()->setContentOffset(QPointF(700, 0)); // between two pictures
        UiTestDriver::settle();
        // 700 lies between the third and last pages, so no start has happened yet.
        QCOMPARE(engine.starts, 0);
        scrollView()->setContentOffset(QPointF(640, 0));
        // Resting on the third page at 640 starts the engine once, within a short settle.
        UiTestDriver::settle(0.1);
        QCOMPARE(engine.starts, 1);
        QVERIFY(WebView::isEngineReady());

        scrollView()->setContentOffset(QPointF(1020, 0));
        ProtocolViewController *terms = presentedTerms();
        QVERIFY(terms);
        QVERIFY(terms->hWebView()->engineView());
        // The first surface loads only the terms address, once.
        QCOMPARE(engine.surfaces.value(0)->loads, QList<QUrl>{QUrl(HtmlObject::getCompanyProtocolURL())});
    }

    // Pictures left between two pages must not keep the terms from their page once the
    // terms show over them.
    void termsLoadEvenIfThePicturesRestBetweenPages()
    {
        FakeWebEngine engine;
        showGuide();
        // 908 lies between the third and last pages, short of 960, so the pictures are not resting
        // on a page and nothing starts.
        scrollView()->setContentOffset(QPointF(908, 0));
        UiTestDriver::settle();
        QCOMPARE(engine.starts, 0);
        // Pressing go here must start the engine itself, so that the terms still load their
        // address.
        m_guide->handleEnterPress();
        UiTestDriver::settle();
        QCOMPARE(engine.starts, 1);
        QCOMPARE(engine.surfaces.value(0)->loads, QList<QUrl>{QUrl(HtmlObject::getCompanyProtocolURL())});
    }

    void acceptingEndsTheFirstRunAndLeavesTheStack()
    {
        showGuide();
        // A fresh world begins as a first run.
        QVERIFY(RunTimeShare::sharedInstance().isFirstTimeRun());
        scrollView()->setContentOffset(QPointF(1020, 0));
        UiTestDriver::settle();
        ProtocolViewController *terms = presentedTerms();
        QVERIFY(terms);
        QVERIFY(UiTestDriver::tap(terms->enterButton()));
        UiTestDriver::settle(2);

        // Accepting clears the first-run flag and stores it under kFirstTimeRunKey in the
        // defaults.
        QVERIFY(!RunTimeShare::sharedInstance().isFirstTimeRun());
        QVERIFY(UserDefaults::standardUserDefaults().hasValueForKey(kFirstTimeRunKey));
        // The guide is gone from the stack, leaving the root visible with the status bar back.
        QCOMPARE(m_nav->viewControllers().size(), 1);
        QVERIFY(!m_guide || !m_guide->view()->isVisibleOnScreen());
        QVERIFY(m_nav->topViewController()->view()->isVisibleOnScreen());
        QVERIFY(!Application::sharedApplication().isStatusBarHidden());
    }
};

VEROLT_UI_TEST_MAIN(TestGuideViewController)
#include "tst_GuideViewController.moc"
