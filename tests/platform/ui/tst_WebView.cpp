// The web view loads a page with start and finish reports, ignores caches when asked,
// and gives up with a failure at the request's time-out.
#include "FakeWebEngine.h"
#include "UiTestDriver.h"

#include "platform/foundation/Clock.h"
#include "platform/ui/application/Application.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/navigation/Window.h"
#include "platform/ui/web/WebView.h"

#include <QFile>
#include <QOpenGLContext>
#include <QTcpServer>
#include <QtTest>

QOpenGLContext *qt_gl_global_share_context();

namespace {
bool webEngineMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6WebEngineCore");
}

class Journal : public WebViewDelegate
{
public:
    void webViewDidStartLoad(WebView *) override { heard << "start"; }
    void webViewDidFinishLoad(WebView *) override { heard << "finish"; }
    void webView_didFailLoadWithError(WebView *, const QString &) override { heard << "fail"; }
    QStringList heard;
};

class Page : public ViewController
{
public:
    WebView *web = nullptr;
    void viewDidLoad() override
    {
        web = new WebView(view()->bounds());
        view()->addSubview(web);
    }
};
} // namespace

class TestWebView : public QObject
{
    Q_OBJECT
private:
    Page *page = nullptr;

private slots:
    // The process starts as the app does: no web engine, no shared OpenGL context.
    // The first web view brings both, and its pages load (every test below).
    void initTestCase()
    {
        QVERIFY(!webEngineMapped());
        QVERIFY(!qt_gl_global_share_context());
        QVERIFY(!QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts));
    }
    void init()
    {
        page = new Page();
        UiTestDriver::showRoot(page);
        if (!realWebEngineReady())
            QSKIP("the web engine could not be made in this process");
        QVERIFY(page->web->engineView());
    }

    void theFirstWebViewLoadsTheEngine()
    {
        QVERIFY(webEngineMapped());
        QVERIFY(qt_gl_global_share_context());
    }
    void cleanup()
    {
        delete Window::keyWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Clock::useRealTime();
    }

    void constructsWithAWhiteBackground()
    {
        QCOMPARE(page->web->backgroundColor(), QColor(Qt::white));
        QCOMPARE(page->web->frame(), QRectF(0, 0, 320, 568));
        QVERIFY(!page->web->isLoading());
    }

    void loadsAPageIgnoringCaches()
    {
        Journal journal;
        page->web->setDelegate(&journal);
        const QUrl url = QUrl::fromLocalFile(QStringLiteral(QT_TESTCASE_SOURCEDIR "/platform/ui/data/page.html"));
        page->web->loadRequest(URLRequest::requestWithURL_cachePolicy_timeoutInterval(
            url, URLRequestCachePolicy::ReloadIgnoringLocalAndRemoteCacheData, 6));
        QTRY_COMPARE_WITH_TIMEOUT(journal.heard, QStringList({"start", "finish"}), 30000);
        QCOMPARE(page->web->engineView()->title(), QStringLiteral("价格说明"));
        QVERIFY(!page->web->isLoading());
    }

    // A page laid under the navigation bar starts below it, as the phone insets its
    // scrolling content; a screen that lays out between the bars, or asks for no
    // adjustment, keeps the page where it put it.
    void pageUnderTheNavigationBarStartsBelowIt_data()
    {
        QTest::addColumn<bool>("adjusts");
        QTest::addColumn<bool>("underBars");
        QTest::addColumn<double>("webY");
        QTest::addColumn<bool>("statusBarHidden");
        QTest::addColumn<int>("pageTop");
        QTest::newRow("under the bars") << true << true << 0.0 << false << 64;
        QTest::newRow("partly under the bars") << true << true << 10.0 << false << 54;
        QTest::newRow("below the bars") << true << true << 80.0 << false << 0;
        QTest::newRow("no adjustment asked") << false << true << 0.0 << false << 0;
        QTest::newRow("laid out between the bars") << true << false << 0.0 << false << 0;
        // The stack keeps its bar below the status bar's place while that is hidden.
        QTest::newRow("status bar hidden") << true << true << 0.0 << true << 64;
    }
    void pageUnderTheNavigationBarStartsBelowIt()
    {
        QFETCH(bool, adjusts);
        QFETCH(bool, underBars);
        QFETCH(double, webY);
        QFETCH(bool, statusBarHidden);
        QFETCH(int, pageTop);
        Application::sharedApplication().setStatusBarHidden(statusBarHidden);
        auto restore = qScopeGuard([] { Application::sharedApplication().setStatusBarHidden(false); });
        auto *screen = new Page();
        screen->setAutomaticallyAdjustsScrollViewInsets(adjusts);
        if (!underBars)
            screen->setEdgesForExtendedLayout(RectEdge::None);
        auto *nav = new NavigationController(screen);
        UiTestDriver::showRoot(nav);
        WebView *web = screen->web;
        web->setFrame(QRectF(0, webY, 320, 300));
        QCOMPARE(web->engineView()->geometry().top(), pageTop);
        QCOMPARE(web->engineView()->geometry().bottom() + 1, 300);
    }

    void timesOutOnAServerThatNeverAnswers()
    {
        // A local server that takes the connection and says nothing.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        Journal journal;
        page->web->setDelegate(&journal);
        Clock::useVirtualTime();
        page->web->loadRequest(URLRequest::requestWithURL_cachePolicy_timeoutInterval(
            QUrl(QStringLiteral("http://127.0.0.1:%1/html/x/price.html").arg(silent.serverPort())),
            URLRequestCachePolicy::ReloadIgnoringLocalAndRemoteCacheData, 6));
        QTRY_VERIFY_WITH_TIMEOUT(journal.heard.contains("start"), 30000);
        Clock::advance(5000);
        QCOMPARE(journal.heard, QStringList({"start"}));
        Clock::advance(1500);
        QCOMPARE(journal.heard, QStringList({"start", "fail"}));
        QVERIFY(!page->web->isLoading());
        QTest::qWait(200); // a late report from the engine changes nothing
        QCOMPARE(journal.heard, QStringList({"start", "fail"}));
    }
};

VEROLT_UI_TEST_MAIN(TestWebView)
#include "tst_WebView.moc"
