// The pushed web-page screen: its title, the request it hands the web view, the back
// button, and the spinner and activity indicator that follow the load.
#include "config/FlatUI.h"
#include "platform/ui/application/Application.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/core/Image.h"
#include "platform/ui/core/View.h"
#include "platform/ui/navigation/BarButtonItem.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/navigation/NavigationItem.h"
#include "platform/ui/web/WebView.h"
#include "ui/HtmlViewController.h"

#include "FakeWebEngine.h"
#include "ScreenCapture.h"
#include "UiTestDriver.h"
#include "core/LoopbackHttpServer.h"
#include "core/VirtualClockScope.h"

#include <QtTest>

namespace {

// The about screen's kind of host: a stack whose root pushes the page.
struct PageStack
{
    // Members are built in declaration order, so root and nav exist before page and before the
    // constructor body shows nav.
    ViewController *root = new ViewController;
    NavigationController *nav = new NavigationController(root);
    HtmlViewController *page;

    PageStack(const QString &title, const QString &url) : page(new HtmlViewController(title, url))
    {
        UiTestDriver::showRoot(nav);
        // Set before the push so that the push already sees it.
        page->setHidesBottomBarWhenPushed(true);
        nav->pushViewController_animated(page, true);
        // Lets the push animation and the page's start of loading run before the test looks at
        // anything.
        UiTestDriver::settle();
    }
};

const char CompanyPage[] = "<html><head><meta charset=\"utf-8\"></head>"
                           "<body style=\"font-size:16px\"><h3>公司简介</h3><p>安全送您回家。</p></body></html>";

} // namespace

class TestHtmlViewController : public QObject
{
    Q_OBJECT

private slots:
    // The network activity indicator belongs to the shared application. It is hidden after each
    // test so that one test's leftover state cannot decide another test's checks.
    void cleanup() { Application::sharedApplication().setNetworkActivityIndicatorVisible(false); }

    // The screens on the virtual clock run on the fake engine: a real engine started by
    // one of them would report its start into a later test's fake one.

    void opensItsPageAsGivenIgnoringCaches()
    {
        // Both scopes last to the end of the test, so the page's timers and its web view run on
        // the virtual clock and the fake engine.
        VirtualClockScope clock;
        FakeWebEngine engine;
        // Already escaped by the URL builders: handed on without a second escaping.
        const QString url = QStringLiteral("http://127.0.0.1:9/velmarn/price.htm?agentID=%E4%BB%A3%E9%A9%BE&x=1");
        PageStack stack(QStringLiteral("价格说明"), url);
        HtmlViewController *page = stack.page;

        QCOMPARE(stack.nav->topViewController(), page);
        QCOMPARE(page->navigationItem()->title(), QStringLiteral("价格说明"));
        QCOMPARE(page->hHtmlUrl(), url);
        QCOMPARE(page->view()->backgroundColor(), FlatUI::customBackgroundColor());

        WebView *web = page->hWebView();
        QVERIFY(web);
        // The request URL is compared in fully encoded form. If it had been escaped a second time,
        // each '%' would appear as %25 and the strings would differ.
        QCOMPARE(web->request().url.toString(QUrl::FullyEncoded), url);
        QCOMPARE(web->request().cachePolicy, URLRequestCachePolicy::ReloadIgnoringLocalAndRemoteCacheData);
        // The timeout is in seconds. pageThatNeverAnswersStopsTheSpinnerAfterSixSeconds relies on
        // this value.
        QCOMPARE(web->request().timeoutInterval, 6.0);
        QCOMPARE(web->delegate(), static_cast<WebViewDelegate *>(page));
        QCOMPARE(web->frame(), page->view()->bounds());
        QCOMPARE(web->backgroundColor(), QColor(Qt::white));

        ActivityIndicatorView *spinner = page->hActivityView();
        QVERIFY(spinner);
        QCOMPARE(spinner->activityIndicatorViewStyle(), ActivityIndicatorViewStyle::Gray);
        QCOMPARE(spinner->center(), web->center());
        const QList<View *> views = page->view()->subviews();
        // The spinner comes after the web view among the subviews, so it is stacked above the page
        // it waits for.
        QVERIFY(views.indexOf(spinner) > views.indexOf(web));
    }

    void backButtonPopsThePage()
    {
        VirtualClockScope clock;
        FakeWebEngine engine;
        PageStack stack(QStringLiteral("公司简介"), QStringLiteral("http://127.0.0.1:9/about.htm"));
        BarButtonItem *left = stack.page->navigationItem()->leftBarButtonItem();
        QVERIFY(left);
        auto *back = qobject_cast<Button *>(left->customView());
        QVERIFY(back);
        QCOMPARE(back->buttonType(), ButtonType::Custom);
        QCOMPARE(back->frame().size(), QSizeF(30, 30));
        QVERIFY(!back->imageForState(ControlState::Normal).isNull());
        QCOMPARE(back->imageForState(ControlState::Normal), Image::imageNamed(QStringLiteral("我要代驾_返回.png")));

        QVERIFY(UiTestDriver::tap(back));
        UiTestDriver::settle();
        // After the back button, only the root is left on the stack.
        QCOMPARE(stack.nav->viewControllers(), QList<ViewController *>{stack.root});
    }

    void spinnerAndIndicatorFollowTheLoad_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("finished") << false;
        QTest::newRow("failed") << true;
    }

    void spinnerAndIndicatorFollowTheLoad()
    {
        QFETCH(bool, fails);
        VirtualClockScope clock;
        FakeWebEngine engine;
        PageStack stack(QStringLiteral("公司简介"), QStringLiteral("http://127.0.0.1:9/about.htm"));
        HtmlViewController *page = stack.page;
        WebView *web = page->hWebView();
        auto &app = Application::sharedApplication();

        // Calls the delegate methods directly, so the spinner and indicator are tested without any
        // real load.
        page->webViewDidStartLoad(web);
        QVERIFY(app.isNetworkActivityIndicatorVisible());
        QVERIFY(page->hActivityView()->isAnimating());
        QVERIFY(!page->hActivityView()->isHidden());

        if (fails)
            page->webView_didFailLoadWithError(web, QStringLiteral("timed out"));
        else
            page->webViewDidFinishLoad(web);
        QVERIFY(!app.isNetworkActivityIndicatorVisible());
        QVERIFY(!page->hActivityView()->isAnimating());
        QVERIFY(page->hActivityView()->isHidden());
        // A failed load shows no alert and leaves the page on top of the stack.
        QVERIFY(UiTestDriver::topAlert() == nullptr); // a failure says nothing
        QCOMPARE(stack.nav->topViewController(), page);
    }

    // A page the customer left before the engine was ready, or while it loaded, leaves
    // nothing behind: no load for a gone view, no activity indicator.
    void leavingThePageWhileItWaitsOrLoadsLeavesNothingBehind_data()
    {
        QTest::addColumn<bool>("engineReady");
        QTest::newRow("waiting for the engine") << false;
        QTest::newRow("loading") << true;
    }
    void leavingThePageWhileItWaitsOrLoadsLeavesNothingBehind()
    {
        QFETCH(bool, engineReady);
        VirtualClockScope clock;
        FakeWebEngine engine;
        // Holding the engine keeps it not ready, so the page cannot create a surface yet. This is
        // why the surface count below is 0 for that row.
        if (!engineReady)
            engine.holdEngine();
        PageStack stack(QStringLiteral("价格说明"), QStringLiteral("http://127.0.0.1:9/velmarn/price.htm"));
        QCOMPARE(engine.surfaces.size(), engineReady ? 1 : 0);
        // Starting the surface's load turns the indicator on, so leaving the page has something to
        // undo.
        if (engineReady)
            engine.surfaces.first()->start();
        QVERIFY(Application::sharedApplication().isNetworkActivityIndicatorVisible());

        QPointer<HtmlViewController> page = stack.page;
        QVERIFY(UiTestDriver::tapBarButtonItem(page->navigationItem()->leftBarButtonItem()));
        UiTestDriver::settle();
        // Runs pending deleteLater calls, so the popped page is really destroyed and the QPointer
        // clears.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!page);
        QCOMPARE(stack.nav->topViewController(), stack.root);
        QVERIFY(!Application::sharedApplication().isNetworkActivityIndicatorVisible());
        // Making the engine ready after the page has gone must not start a load for the page.
        engine.releaseEngine();
        UiTestDriver::settle();
        QVERIFY(WebView::isEngineReady());
        QCOMPARE(engine.surfaces.size(), engineReady ? 1 : 0);
        // value(0) gives null both when no surface was ever made and when the surface was
        // destroyed with its screen. This one check therefore covers both rows.
        QVERIFY(!engine.surfaces.value(0)); // gone with its screen
        QVERIFY(!Application::sharedApplication().isNetworkActivityIndicatorVisible());
    }

    void loadsThePageFromTheServer()
    {
        LoopbackHttpServer server;
        LoopbackHttpServer::Route route;
        route.body = CompanyPage;
        route.contentType = "text/html; charset=utf-8";
        server.setRoute(QStringLiteral("/velmarn/company.htm"), route);

        // Skipped after the server is set up, on machines where the real web engine cannot start.
        if (!realWebEngineReady())
            QSKIP("the web engine cannot start in this environment");
        PageStack stack(QStringLiteral("公司简介"), server.url(QStringLiteral("/velmarn/company.htm")).toString());
        WebView *web = stack.page->hWebView();
        // First the server must receive the request, within 15 s. Then the load must end, and the
        // spinner after it.
        QVERIFY(server.waitForRequestCount(1, 15000));
        QTRY_VERIFY_WITH_TIMEOUT(!web->isLoading(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!stack.page->hActivityView()->isAnimating(), 5000);
        QVERIFY(!Application::sharedApplication().isNetworkActivityIndicatorVisible());
        QTest::qWait(300); // let the engine's frame reach the widget before the picture
        // Saves a picture of the whole navigation stack under the given name.
        ScreenCapture::capture(stack.nav, QStringLiteral("html-view-controller"));
    }

    void pageThatNeverAnswersStopsTheSpinnerAfterSixSeconds()
    {
        LoopbackHttpServer server;
        LoopbackHttpServer::Route hang;
        // The server takes the request and never answers, so only the request's timeout can end
        // the load.
        hang.action = LoopbackHttpServer::Route::Action::Hang;
        server.setRoute(QStringLiteral("/velmarn/slow.htm"), hang);
        if (!realWebEngineReady())
            QSKIP("the web engine cannot start in this environment");
        // The virtual clock starts only after the server is set up and the engine has been
        // checked. From here, the page's timeout is counted on the clock that the test moves by
        // hand.
        VirtualClockScope clock;

        PageStack stack(QStringLiteral("价格说明"), server.url(QStringLiteral("/velmarn/slow.htm")).toString());
        QVERIFY(server.waitForRequestCount(1, 15000));
        QTRY_VERIFY_WITH_TIMEOUT(stack.page->hActivityView()->isAnimating(), 5000);
        // The load began as the page was pushed, one second of settling ago.
        clock.advanceSeconds(4.5);
        QVERIFY(stack.page->hActivityView()->isAnimating());
        QVERIFY(Application::sharedApplication().isNetworkActivityIndicatorVisible());
        clock.advanceSeconds(1);
        QTRY_VERIFY_WITH_TIMEOUT(!stack.page->hActivityView()->isAnimating(), 5000);
        QVERIFY(!Application::sharedApplication().isNetworkActivityIndicatorVisible());
        // A timed-out load stops the spinner and indicator but keeps the page on screen.
        QCOMPARE(stack.nav->topViewController(), stack.page);
    }
};

VEROLT_UI_TEST_MAIN(TestHtmlViewController)
#include "tst_HtmlViewController.moc"
