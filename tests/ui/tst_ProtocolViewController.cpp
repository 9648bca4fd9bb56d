// The service terms on the first run: their layout on the two phone heights, "接受"
// (dismissed, the opener told once) and "拒绝" (the process ends with status 0).
#include "config/Settings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/application/Application.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/core/Layer.h"
#include "platform/ui/core/Screen.h"
#include "platform/ui/core/View.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/navigation/NavigationItem.h"
#include "platform/ui/web/WebView.h"
#include "ui/ProtocolViewController.h"

#include "FakeWebEngine.h"
#include "ScreenCapture.h"
#include "UiTestDriver.h"
#include "core/LoopbackHttpServer.h"
#include "core/SandboxScope.h"
#include "core/VirtualClockScope.h"

#include <QProcess>
#include <QtTest>

namespace {

const QString TermsUrl = QStringLiteral("http://127.0.0.1:9/velmarn/protocol.htm");

// The first-run guide's part: it presents the terms in a stack of their own.
struct GuideStandIn : QObject, EnterMapViewProtocol
{
    int entered = 0;
    bool termsStillOnScreenWhenTold = false;
    // Set inside the callback, so the accept test can show the opener is told while the presented
    // terms are still visible, before the dismissal finishes.
    ViewController *guide = new ViewController;
    // Built with the page title and the given address; the loopback-page test passes its own
    // server's address instead of TermsUrl.
    ProtocolViewController *terms;

    explicit GuideStandIn(const QString &url = TermsUrl) : terms(new ProtocolViewController(ProtocolPageTitle, url)) {}

    // Called by the terms controller when accept is tapped; isViewLoaded is checked first, so the
    // check only reads a view that already exists.
    void customEnterMapView() override
    {
        ++entered;
        termsStillOnScreenWhenTold = terms->isViewLoaded() && terms->view()->isVisibleOnScreen();
    }
    // Steps in this order: set the delegate so accept reaches this object, show the guide as root,
    // present the terms animated, then settle so the taps below land on the buttons in their final
    // place.
    void presentTerms()
    {
        terms->setPDelegate(this);
        UiTestDriver::showRoot(guide);
        // Wrapped in a NavigationController, so the terms get a bar where their title "服务条款" is
        // shown.
        guide->presentViewController_animated_completion(new NavigationController(terms), true);
        UiTestDriver::settle();
    }
};

} // namespace

class TestProtocolViewController : public QObject
{
    Q_OBJECT

private slots:
    // Clears user defaults before each test, so a StatusHeight written by an earlier row cannot
    // shift this test's layout.
    void init() { UserDefaults::standardUserDefaults().resetForTesting(); }
    // Runs after each test: the layout test narrows the screen to 320 wide, and the reject test
    // installs an exit handler that captures a local list by reference, so both are undone before
    // the next test.
    void cleanup()
    {
        Screen::setBoundsForTesting(QRectF(0, 0, Screen::Width, Screen::Height));
        ProtocolViewController::setExitHandlerForTesting(nullptr);
        UserDefaults::standardUserDefaults().resetForTesting();
    }

    // Each row gives buttonsY as screen height minus 50 minus the numeric StatusHeight, e.g. 568 -
    // 50 - 20 = 498; a missing or non-numeric value counts as 0, so "abc" gives 518 like the unset
    // row.
    void layoutFollowsScreenHeightAndStatusHeight_data()
    {
        QTest::addColumn<double>("screenHeight");
        QTest::addColumn<QVariant>("statusHeight");
        QTest::addColumn<double>("buttonsY");
        QTest::newRow("568, no StatusHeight") << 568.0 << QVariant() << 518.0;
        QTest::newRow("480, no StatusHeight") << 480.0 << QVariant() << 430.0;
        QTest::newRow("568, StatusHeight 20") << 568.0 << QVariant(20) << 498.0;
        QTest::newRow("480, StatusHeight 20") << 480.0 << QVariant(20) << 410.0;
        QTest::newRow("568, StatusHeight not a number") << 568.0 << QVariant(QStringLiteral("abc")) << 518.0;
    }

    void layoutFollowsScreenHeightAndStatusHeight()
    {
        QFETCH(double, screenHeight);
        QFETCH(QVariant, statusHeight);
        QFETCH(double, buttonsY);
        SandboxScope sandbox;
        UserDefaults::standardUserDefaults().resetForTesting();
        // Only rows with a value write kStatusHeightKey; the other rows leave the key unset rather
        // than storing an empty QVariant.
        if (statusHeight.isValid())
            UserDefaults::standardUserDefaults().setObject(statusHeight, kStatusHeightKey);
        // A width of 320 is what the expected frames fill: the web view is 10 + 300 + 10, and the
        // buttons are 10 + 140 + 20 + 140 + 10.
        Screen::setBoundsForTesting(QRectF(0, 0, 320, screenHeight));

        ProtocolViewController terms(ProtocolPageTitle, TermsUrl);
        // Asking for view() loads the controller's view, so the subviews compared below exist and
        // are laid out.
        View *root = terms.view();
        // The web view's height ignores StatusHeight: 568 - 70 = 498 in both 568 rows; only the
        // buttons move up.
        QCOMPARE(terms.hWebView()->frame(), QRectF(10, 10, 300, screenHeight - 70));
        QCOMPARE(terms.hActivityView()->center(), terms.hWebView()->center());
        QCOMPARE(terms.enterButton()->frame(), QRectF(170, buttonsY, 140, 35));
        QCOMPARE(terms.rejectButton()->frame(), QRectF(10, buttonsY, 140, 35));

        // Pictures are taken only for the two rows without StatusHeight, named by height, e.g.
        // protocol-view-controller-568.
        if (!statusHeight.isValid()) {
            const QString name = QStringLiteral("protocol-view-controller-%1").arg(int(screenHeight));
            QVERIFY(!ScreenCapture::capture(root, name).isEmpty());
        }
    }

    void termsScreenLooksAsTheCustomerExpects()
    {
        ProtocolViewController terms(ProtocolPageTitle, TermsUrl);
        terms.view();
        QCOMPARE(terms.navigationItem()->title(), QStringLiteral("服务条款"));
        QCOMPARE(terms.view()->backgroundColor(), QColor(Qt::white));
        QVERIFY(terms.navigationItem()->leftBarButtonItem() == nullptr); // the customer has to choose

        WebView *web = terms.hWebView();
        QCOMPARE(web->backgroundColor(), QColor(Qt::white));
        // The controller is the web view's delegate, and the spinner and network indicator follow
        // the page's load through it.
        QCOMPARE(web->delegate(), static_cast<WebViewDelegate *>(&terms));
        QCOMPARE(web->request().url, QUrl(TermsUrl));
        // The terms are always fetched fresh, bypassing both caches, and give up after 6 seconds.
        QCOMPARE(web->request().cachePolicy, URLRequestCachePolicy::ReloadIgnoringLocalAndRemoteCacheData);
        QCOMPARE(web->request().timeoutInterval, 6.0);
        QCOMPARE(terms.hActivityView()->activityIndicatorViewStyle(), ActivityIndicatorViewStyle::Gray);

        Button *enter = terms.enterButton();
        QCOMPARE(enter->buttonType(), ButtonType::Custom);
        QCOMPARE(enter->titleForState(ControlState::Normal), QStringLiteral("接受"));
        QCOMPARE(enter->titleColorForState(ControlState::Normal), QColor(Qt::white));
        QCOMPARE(enter->backgroundColor(), QColor::fromRgbF(0, 0, 1, 1));
        QCOMPARE(enter->layer()->cornerRadius(), 5.0);

        Button *reject = terms.rejectButton();
        QCOMPARE(reject->buttonType(), ButtonType::Custom);
        QCOMPARE(reject->titleForState(ControlState::Normal), QStringLiteral("拒绝"));
        QCOMPARE(reject->titleColorForState(ControlState::Normal), QColor(Qt::black));
        QCOMPARE(reject->backgroundColor(), QColor::fromRgbF(0.5, 0.5, 0.5, 1));
        QCOMPARE(reject->layer()->cornerRadius(), 5.0);

        // The plain initialiser: the terms title and no page.
        ProtocolViewController plain;
        QCOMPARE(plain.navigationItem()->title(), ProtocolPageTitle);
        // The plain initialiser has a null page address, not just an empty one.
        QVERIFY(plain.hHtmlUrl().isNull());
    }

    void acceptDismissesAndTellsTheOpenerOnce()
    {
        VirtualClockScope clock;
        GuideStandIn guide;
        guide.presentTerms();
        QVERIFY(guide.guide->presentedViewController() != nullptr);
        // The buttons are found by their shown titles, so the taps below hit what a user sees.
        QCOMPARE(UiTestDriver::findButton(QStringLiteral("接受")), guide.terms->enterButton());
        QCOMPARE(UiTestDriver::findButton(QStringLiteral("拒绝")), guide.terms->rejectButton());

        QVERIFY(UiTestDriver::tap(guide.terms->enterButton()));
        // Told at once, while the terms still slide away.
        QCOMPARE(guide.entered, 1);
        QVERIFY(guide.termsStillOnScreenWhenTold);

        // Runs the dismissal to its end: the opener is not told a second time when the animation
        // completes, and nothing is presented any more.
        UiTestDriver::settle();
        QCOMPARE(guide.entered, 1);
        QVERIFY(guide.guide->presentedViewController() == nullptr);
    }

    // The first web page: the screen slides in at once with its bar and the spinner while
    // the engine is not there; the engine starts only once the slide is over, and the
    // page joins the window only when it has loaded.
    void termsSlideInAtOnceAndLoadOnceTheEngineIsReady()
    {
        // Presents by hand rather than through presentTerms, because presentTerms settles and this
        // test must look at the screen partway through the slide.
        VirtualClockScope clock;
        FakeWebEngine engine;
        GuideStandIn guide;
        guide.terms->setPDelegate(&guide);
        UiTestDriver::showRoot(guide.guide);
        guide.guide->presentViewController_animated_completion(new NavigationController(guide.terms), true);
        // 0.2 seconds into the slide, the screen, its title and the spinner already show, but no
        // engine has started.
        clock.advanceSeconds(0.2);
        ProtocolViewController *terms = guide.terms;
        QVERIFY(terms->view()->isVisibleOnScreen());
        QVERIFY(UiTestDriver::isShowing(QStringLiteral("服务条款")));
        QVERIFY(terms->hActivityView()->isAnimating());
        QVERIFY(Application::sharedApplication().isNetworkActivityIndicatorVisible());
        QVERIFY(!terms->hWebView()->engineView());
        QCOMPARE(engine.starts, 0);

        // Once the slide ends the engine starts once, with a single surface handed to the web
        // view.
        UiTestDriver::settle(0.5);
        QVERIFY(terms->isAppeared());
        QCOMPARE(engine.starts, 1);
        QCOMPARE(engine.surfaces.size(), 1);
        FakeWebEngine::Surface *page = engine.surfaces.first();
        QCOMPARE(terms->hWebView()->engineView(), static_cast<WebEngineSurface *>(page));
        QCOMPARE(page->loads, QList<QUrl>{QUrl(TermsUrl)});
        // A started load keeps the page hidden and the spinner turning; only finish() shows the
        // page.
        page->start();
        QVERIFY(page->isHidden());
        QVERIFY(terms->hActivityView()->isAnimating());

        page->finish();
        QVERIFY(!page->isHidden());
        QVERIFY(!terms->hActivityView()->isAnimating());
        QVERIFY(!Application::sharedApplication().isNetworkActivityIndicatorVisible());
        // A second page comes with the engine at once.
        WebView second;
        QVERIFY(second.engineView());
        // Still one start: the engine is started once and later web views reuse it.
        QCOMPARE(engine.starts, 1);
    }

    void rejectEndsThroughTheExitHookWithStatusZero()
    {
        VirtualClockScope clock;
        QList<int> statuses;
        // The handler records the status instead of ending the process; cleanup clears it so no
        // later test calls into this finished test's list.
        ProtocolViewController::setExitHandlerForTesting([&](int status) { statuses.append(status); });
        GuideStandIn guide;
        guide.presentTerms();

        QVERIFY(UiTestDriver::tap(guide.terms->rejectButton()));
        QCOMPARE(statuses, QList<int>{0});
        // Refusing never tells the opener.
        QCOMPARE(guide.entered, 0);
    }

    void termsPageLoadsAndTheSpinnerStops()
    {
        LoopbackHttpServer server;
        LoopbackHttpServer::Route page;
        page.body = "<html><head><meta charset=\"utf-8\"><title>服务条款</title></head><body style=\"font-size:14px\">"
                    "<h3>代驾服务条款</h3><p>一、用户在使用代驾服务前，应仔细阅读本条款。</p>"
                    "<p>二、代驾司机到达后，请核对司机工号。</p></body></html>";
        page.contentType = "text/html; charset=utf-8";
        server.setRoute(QStringLiteral("/velmarn/protocol.htm"), page);
        // The route is set before this check, but the page is only requested once the terms are
        // presented below.
        if (!realWebEngineReady())
            QSKIP("the web engine cannot start in this environment");
        GuideStandIn guide(server.url(QStringLiteral("/velmarn/protocol.htm")).toString());
        guide.presentTerms();
        QVERIFY(server.waitForRequestCount(1, 15000));
        // Waits for the load to end, then reads the title from the engine, matching the served
        // page's <title>.
        QTRY_VERIFY_WITH_TIMEOUT(!guide.terms->hWebView()->isLoading(), 10000);
        QTest::qWait(200);
        QTRY_COMPARE_WITH_TIMEOUT(guide.terms->hWebView()->engineView()->title(), QStringLiteral("服务条款"), 5000);
        QVERIFY(!guide.terms->hActivityView()->isAnimating());
        QVERIFY(guide.terms->hActivityView()->isHidden());
        QVERIFY(!Application::sharedApplication().isNetworkActivityIndicatorVisible());
        QTest::qWait(300); // the engine's frame reaches the widget
        ScreenCapture::capture(guide.guide, QStringLiteral("protocol-view-controller-presented"));
    }

    // The real exit, in a child run of this same test: the terms are refused while the
    // page still loads, and nothing after the tap may run.
    void rejectEndsTheRealProcessWithStatusZero()
    {
        // True only in the child started below, which sets VEROLT_TERMS_REFUSAL_CHILD.
        if (qEnvironmentVariableIsSet("VEROLT_TERMS_REFUSAL_CHILD")) {
            LoopbackHttpServer server;
            LoopbackHttpServer::Route hang;
            // Hang keeps the request unanswered, so the page is still loading when reject is
            // tapped.
            hang.action = LoopbackHttpServer::Route::Action::Hang;
            server.setRoute(QStringLiteral("/velmarn/protocol.htm"), hang);
            auto *terms = new ProtocolViewController(ProtocolPageTitle,
                                                     server.url(QStringLiteral("/velmarn/protocol.htm")).toString());
            UiTestDriver::showRoot(terms);
            UiTestDriver::tap(terms->rejectButton());
            // Printed only if the tap let the process go on; the parent looks for this line in the
            // child's output.
            std::fputs("still running after refusal\n", stdout);
            QFAIL("the process did not end");
        }
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VEROLT_TERMS_REFUSAL_CHILD"), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        // Runs this same binary with only this test function's name, so the child runs this slot
        // alone.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("rejectEndsTheRealProcessWithStatusZero")});
        QVERIFY(child.waitForFinished(60000));
        const QByteArray out = child.readAllStandardOutput();
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QVERIFY2(!out.contains("still running after refusal"), out.constData());
        // A test run that finishes prints its totals; their absence shows the child ended at the
        // tap.
        QVERIFY2(!out.contains("Totals:"), out.constData()); // the test run itself never finished
    }
};

VEROLT_UI_TEST_MAIN(TestProtocolViewController)
#include "tst_ProtocolViewController.moc"
