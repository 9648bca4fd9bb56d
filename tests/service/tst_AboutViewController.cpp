// About: its rows, the version check against the stand-in's version file (newer,
// newest, failed), and the hotline call, each alert doing its own thing.
#include "ScreenCapture.h"
#include "TestWorld.h"
#include "UiTestDriver.h"

#include "config/Settings.h"
#include "net/HtmlObject.h"
#include "platform/foundation/UrlOpener.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/dialogs/AlertView.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/navigation/NavigationItem.h"
#include "platform/ui/navigation/Window.h"
#include "service/AboutViewController.h"
#include "service/AssistViewController.h"
#include "ui/HtmlViewController.h"

#include <QPointer>
#include <QtTest>

#include <memory>

class TestAboutViewController : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestWorld> m_world;
    // Points into m_world, so it is only valid between init and cleanup.
    StandInFixture *m_standIn = nullptr;
    // These QPointer fields become null if the screens are destroyed, rather than dangling.
    QPointer<NavigationController> m_nav;
    QPointer<AboutViewController> m_screen;
    // Holds every address the screen asks to open, in order; the recorder appends here instead of
    // opening anything.
    QStringList m_opened;

    // Taps "检查最新版本" and waits for the alert that answers; nullptr when none comes.
    AlertView *checkVersion()
    {
        // Counting alerts first lets the wait below tell a new alert from one already on screen,
        // such as an open hotline alert.
        const int before = AlertView::visibleAlerts().size();
        // Row 1 is the version-check row; a failed tap returns nullptr at once, so the caller's
        // QVERIFY fails.
        if (!UiTestDriver::tapRow(m_screen->aTableView(), IndexPath::indexPathForRow_inSection(1, 0)))
            return nullptr;
        // The answer comes over the network, so this polls for up to 8000 ms for one more visible
        // alert.
        if (!QTest::qWaitFor([before] { return AlertView::visibleAlerts().size() > before; }, 8000))
            return nullptr;
        return UiTestDriver::topAlert();
    }
    // Taps row 2 and returns the top alert without waiting, so the hotline alert is expected to
    // show as soon as the row is tapped.
    AlertView *tapHotline()
    {
        UiTestDriver::tapRow(m_screen->aTableView(), IndexPath::indexPathForRow_inSection(2, 0));
        return UiTestDriver::topAlert();
    }

private slots:
    void init()
    {
        m_world = std::make_unique<TestWorld>(TestWorld::StandIn);
        m_standIn = &m_world->standIn();
        QVERIFY(m_world->isReady());
        m_opened.clear();
        // Returning true reports the address as opened, while nothing outside the test is
        // launched.
        UrlOpener::setRecorderForTesting([this](const QString &url) {
            m_opened << url;
            return true;
        });
        // A plain root sits under the About screen so the tests can push and pop from it.
        m_nav = new NavigationController(new ViewController());
        UiTestDriver::showRoot(m_nav);
        m_screen = new AboutViewController();
        m_screen->setHidesBottomBarWhenPushed(true);
        m_nav->pushViewController_animated(m_screen, true);
        UiTestDriver::settle();
    }
    void cleanup()
    {
        // Cleared before the world goes, so no later open reaches a lambda that captures this
        // test's state.
        UrlOpener::setRecorderForTesting(nullptr);
        m_world.reset();
    }

    void theFourRows()
    {
        QCOMPARE(m_screen->title(), QStringLiteral("关于"));
        QCOMPARE(m_screen->aArray(), (QStringList{QStringLiteral("公司简介"), QStringLiteral("检查最新版本"),
                                                  QStringLiteral("客服热线"), QStringLiteral("使用帮助")}));
        TableView *table = m_screen->aTableView();
        // Row 1 shows the installed version and row 2 the hotline number; row 0 has no detail
        // text.
        QCOMPARE(table->cellForRowAtIndexPath(IndexPath::indexPathForRow_inSection(1, 0))->detailTextLabel()->text(),
                 AboutViewController::installedVersion());
        QCOMPARE(table->cellForRowAtIndexPath(IndexPath::indexPathForRow_inSection(2, 0))->detailTextLabel()->text(),
                 HotlineNumber);
        QVERIFY(table->cellForRowAtIndexPath(IndexPath::indexPathForRow_inSection(0, 0))
                    ->detailTextLabel()
                    ->text()
                    .isEmpty());
        QVERIFY(UiTestDriver::findLabel(QStringLiteral("公司简介"))->isVisibleOnScreen());
        ScreenCapture::capture(m_screen, QStringLiteral("about"));

        // Row 0 pushes a web page with the row's title that loads the company-info address; it is
        // popped so that row 3 can be tapped on the About screen.
        UiTestDriver::tapRow(table, IndexPath::indexPathForRow_inSection(0, 0));
        UiTestDriver::settle();
        auto *page = qobject_cast<HtmlViewController *>(m_nav->topViewController());
        QVERIFY(page);
        QCOMPARE(page->navigationItem()->title(), QStringLiteral("公司简介"));
        QCOMPARE(page->hHtmlUrl(), HtmlObject::getCompanyInfoURL());
        m_nav->popViewControllerAnimated(false);
        UiTestDriver::settle();

        // Row 3 pushes the help screen, which must also hide the bottom bar.
        UiTestDriver::tapRow(table, IndexPath::indexPathForRow_inSection(3, 0));
        UiTestDriver::settle();
        QVERIFY(qobject_cast<AssistViewController *>(m_nav->topViewController()));
        QVERIFY(m_nav->topViewController()->hidesBottomBarWhenPushed());
    }

    void aNewerVersionIsOffered()
    {
        const QString address = QStringLiteral("https://downloads.example.test/verolt-3.2.pkg");
        // Code 2 is newer than the installed build: the data rows below call code 1 "same" and
        // code 0 "older".
        m_standIn->state().setVersion(2, address, QStringLiteral("3.2"));
        AlertView *offer = checkVersion();
        QVERIFY(offer);
        // The title shows the file's "3.2" as "3.20".
        QCOMPARE(offer->title(), QStringLiteral("新版本: 3.20"));
        QCOMPARE(offer->message(), QStringLiteral("更新内容:暂无"));
        QCOMPARE(offer->numberOfButtons(), 1);
        // There is one button and no cancel index, so the offer can only be left by going to the
        // update.
        QCOMPARE(offer->cancelButtonIndex(), -1);
        QCOMPARE(offer->buttonTitleAtIndex(0), QStringLiteral("前往更新"));
        // Tag 2 marks the update offer, and the screen keeps the address for the button to open.
        QCOMPARE(m_screen->mAlertTag(), 2);
        QCOMPARE(m_screen->mUpdateUrl(), address);
        ScreenCapture::capture(m_screen, QStringLiteral("about-update"));
        UiTestDriver::tapAlertButton(offer, 0);
        // The button opens exactly the address from the version file, once.
        QCOMPARE(m_opened, QStringList{address});
    }

    void theSameOrAnOlderVersionIsTheNewest_data()
    {
        // Code 1 matches the installed build and code 0 is older; both must give the up-to-date
        // notice.
        QTest::addColumn<int>("verCode");
        QTest::newRow("same") << 1;
        QTest::newRow("older") << 0;
    }
    void theSameOrAnOlderVersionIsTheNewest()
    {
        QFETCH(int, verCode);
        m_standIn->state().setVersion(verCode, QStringLiteral("http://x.test/"), QStringLiteral("3.15"));
        AlertView *alert = checkVersion();
        QVERIFY(alert);
        QCOMPARE(alert->title(), QStringLiteral("温馨提醒"));
        QCOMPARE(alert->message(), QStringLiteral("目前版本已经是最新版本，无需更新！"));
        QCOMPARE(alert->buttonTitleAtIndex(0), QStringLiteral("确定"));
        // Tag 3 marks the up-to-date notice; its only button opens nothing.
        QCOMPARE(m_screen->mAlertTag(), 3);
        UiTestDriver::tapAlertButton(alert, 0);
        QVERIFY(m_opened.isEmpty());
    }

    void aCheckWithoutAnAnswerSaysItFailed_data()
    {
        QTest::addColumn<int>("fault");
        // -1 is not a FaultMode; the test below takes it to mean stopping the server.
        QTest::newRow("server down") << -1;
        QTest::newRow("not JSON") << int(FaultMode::NotJson);
        QTest::newRow("an array") << int(FaultMode::WrongShape);
    }
    void aCheckWithoutAnAnswerSaysItFailed()
    {
        QFETCH(int, fault);
        // A stopped server gives no answer at all, while the fault modes answer with a body that
        // is not JSON or is JSON of the wrong shape; all three must give the same failure alert.
        if (fault < 0)
            m_standIn->server().stop();
        else
            m_standIn->setFault(QStringLiteral("IOSclient.json"), FaultMode(fault));
        AlertView *alert = checkVersion();
        QVERIFY(alert);
        QCOMPARE(alert->title(), QStringLiteral("温馨提醒"));
        QCOMPARE(alert->message(), QStringLiteral("检查更新失败，请稍后再试。"));
        QCOMPARE(alert->numberOfButtons(), 1);
        QCOMPARE(alert->buttonTitleAtIndex(0), QStringLiteral("确定"));
        UiTestDriver::tapAlertButton(alert, 0);
        QVERIFY(m_opened.isEmpty());
    }

    void onlyAWebAddressIsOpened_data()
    {
        QTest::addColumn<QString>("address");
        // None of these addresses has an http or https scheme; the offer still shows, but its
        // button must open none of them.
        QTest::newRow("a file") << QStringLiteral("file:///etc/passwd");
        QTest::newRow("a phone call") << QStringLiteral("tel://110");
        QTest::newRow("relative") << QStringLiteral("download.html");
        QTest::newRow("empty") << QStringLiteral("");
    }
    void onlyAWebAddressIsOpened()
    {
        QFETCH(QString, address);
        // Code 2 makes sure the offer appears, so only the address decides what the tap does.
        m_standIn->state().setVersion(2, address, QStringLiteral("3.2"));
        AlertView *offer = checkVersion();
        QVERIFY(offer);
        QCOMPARE(offer->buttonTitleAtIndex(0), QStringLiteral("前往更新"));
        UiTestDriver::tapAlertButton(offer, 0);
        QVERIFY(m_opened.isEmpty());
    }

    void theHotlineIsDialledWithoutDashes()
    {
        AlertView *alert = tapHotline();
        QVERIFY(alert);
        // The row shows HotlineNumber with dashes; the alert title and the dialled address use it
        // with every dash removed.
        const QString digits = QString(HotlineNumber).remove(QLatin1Char('-'));
        QCOMPARE(alert->title(), QStringLiteral("呼叫客服:%1").arg(digits));
        QVERIFY(alert->message().isEmpty());
        // Button 0 cancels and button 1 confirms, unlike the one-button version alerts.
        QCOMPARE(alert->buttonTitleAtIndex(0), QStringLiteral("取消"));
        QCOMPARE(alert->buttonTitleAtIndex(1), QStringLiteral("确定"));
        QCOMPARE(m_screen->mAlertTag(), 1);
        UiTestDriver::tapAlertButton(alert, 0);
        QVERIFY(m_opened.isEmpty());
        UiTestDriver::tapAlertButton(tapHotline(), 1);
        QCOMPARE(m_opened, QStringList{QStringLiteral("tel://%1").arg(digits)});
    }

    void eachAlertKeepsItsOwnAction()
    {
        // The version answer lands while the hotline alert is open, on top of it.
        m_standIn->state().setVersion(2, QStringLiteral("http://x.test/new"), QStringLiteral("3.2"));
        // A 300 ms slow answer delays the version alert past the hotline alert, which shows at
        // once, so both end up open with the offer on top.
        m_standIn->setFault(QStringLiteral("IOSclient.json"), FaultMode::Slow, 300);
        UiTestDriver::tapRow(m_screen->aTableView(), IndexPath::indexPathForRow_inSection(1, 0));
        AlertView *hotline = tapHotline();
        QVERIFY(hotline);
        // The hotline alert carries its own tag, so its button can be told apart after the
        // screen's mAlertTag moves on.
        QCOMPARE(hotline->tag(), int(AboutViewController::HotlineAlert));
        // Waits until the top alert is no longer the hotline one, meaning the offer has arrived
        // over it.
        QVERIFY(QTest::qWaitFor([hotline] { return UiTestDriver::topAlert() != hotline; }, 8000));
        AlertView *offer = UiTestDriver::topAlert();
        QCOMPARE(offer->title(), QStringLiteral("新版本: 3.20"));
        QCOMPARE(m_screen->mAlertTag(), 2);
        UiTestDriver::tapAlertButton(offer, 0);
        // mAlertTag is 2 at this point, yet the hotline's confirm must still dial; the order in
        // m_opened shows that each button ran its own action.
        UiTestDriver::tapAlertButton(hotline, 1);
        const QString dial = QStringLiteral("tel://%1").arg(QString(HotlineNumber).remove(QLatin1Char('-')));
        QCOMPARE(m_opened, (QStringList{QStringLiteral("http://x.test/new"), dial}));

        // After an update offer the hotline's "确定" only dials.
        m_opened.clear();
        UiTestDriver::tapAlertButton(tapHotline(), 1);
        // Showing the hotline alert sets the tag back to 1, and confirming opens only the dial
        // address, not the earlier update address.
        QCOMPARE(m_screen->mAlertTag(), 1);
        QCOMPARE(m_opened, QStringList{dial});
    }
};

VEROLT_UI_TEST_MAIN(TestAboutViewController)
#include "tst_AboutViewController.moc"
