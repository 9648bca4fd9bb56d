// The driver centre: the card, the booking button only for a free driver, the sign-in
// panel for a signed-out customer, the confirmation, every booking reply, the
// evaluations with masked numbers, and the way back after a dispatch.
#include "ScreenCapture.h"
#include "TestWorld.h"
#include "UiTestDriver.h"
#include "config/FlatUI.h"
#include "config/Settings.h"
#include "core/LogCapture.h"
#include "net/DriverAPI.h"
#include "net/RunTimeShare.h"
#include "ordering/CountdownViewController.h"
#include "ordering/DriverCenterViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UrlOpener.h"
#include "platform/foundation/UrlSession.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/core/Image.h"
#include "platform/ui/dialogs/ActionSheet.h"
#include "platform/ui/dialogs/AlertView.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/navigation/NavigationItem.h"
#include "platform/ui/navigation/Window.h"
#include "ui/LoginView.h"
#include "ui/RatingView.h"

#include "OrderingQuery.h"

#include <QPointer>
#include <QtTest>

namespace {

using TestFixtures::kClientID;
using TestFixtures::kTel;
using TestFixtures::kToken;
// Three evaluations in differing shapes: a fractional score with an 11-digit number, a score given
// as text with a four-digit number, and one with no client number at all.
const QByteArray kEvaluations =
    R"([{"commentNum":7.5,"clientTel":"13912345678","commentDate":"2026-01-01","commentContent":"开得很稳"},
 {"commentNum":"10","clientTel":"1391","commentDate":"2026-01-02","commentContent":"好"},
 {"commentNum":4,"commentDate":"2026-01-03","commentContent":"准时"}])";

// The job count 5000000000 lies past the 32-bit int limit of 2147483647, so the card must carry it
// whole. The photo can be swapped in to test the full-screen view.
DriverInfo driver(const QString &status,
                  const QImage &photo = Image::imageNamed(QStringLiteral("driver_default.png")).toQImage())
{
    return DriverInfo(photo, QStringLiteral("王师傅"), status, 8.5f, QStringLiteral("8年"), 5000000000LL,
                      QStringLiteral("300米"), QStringLiteral("13900000000"), 30.25f, 120.15f,
                      QStringLiteral("HZ0012"));
}

} // namespace

class TestDriverCenterViewController : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestWorld> m_world;
    // Points into m_world, so it is valid only while m_world lives; init sets both.
    RecordingServer *m_server = nullptr;
    std::unique_ptr<LogCapture> m_log;
    QPointer<NavigationController> m_nav;
    QPointer<DriverCenterViewController> m_page;
    // The object of each map-page notification posted during a test.
    QStringList m_posted;
    // URLs the page asked to open, collected by the recorder that init installs.
    QStringList m_opened;

    // A default DriverInfo has a null name, which selects the stock driver with the given status;
    // otherwise info is shown as passed. The wait for the evaluations log line means each test
    // starts with the list already loaded.
    void showPage(const QString &status = QStringLiteral("1"), const DriverInfo &info = DriverInfo())
    {
        m_nav = new NavigationController(new ViewController);
        UiTestDriver::showRoot(m_nav);
        m_page = new DriverCenterViewController(info.dDriverName().isNull() ? driver(status) : info);
        m_nav->pushViewController_animated(m_page, false);
        UiTestDriver::settle(0.5);
        QVERIFY(waitForLog(QStringLiteral("评价内容 = ")));
    }

    // Counts captured log lines that begin with prefix. The prefix is escaped so its characters
    // match literally, and after 5000 ms the wait gives up and returns false. The main queue is
    // drained in either case.
    bool waitForLog(const QString &prefix, int count = 1)
    {
        auto n = [&] {
            return int(m_log->lines()
                           .filter(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(prefix)))
                           .size());
        };
        const bool ok = QTest::qWaitFor([&] { return n() >= count; }, 5000);
        UiTestDriver::waitForMainQueue();
        return ok;
    }

    // Taps "一键预约" and "确定", and waits for what the reply leads to: the countdown
    // or an alert.
    void book()
    {
        QVERIFY(UiTestDriver::tap(m_page->oneKeyButton()));
        AlertView *confirm = UiTestDriver::topAlert();
        QVERIFY(confirm);
        QCOMPARE(confirm->title(), QStringLiteral("确定预约该司机?"));
        // Button 1 of the confirmation starts the booking; button 0 cancels it, as the signed-out
        // test shows.
        QVERIFY(UiTestDriver::tapAlertButton(confirm, 1));
        // The main queue is drained on each poll, so a reply handled there can present the
        // countdown or an alert before the next check.
        QVERIFY(QTest::qWaitFor(
            [&] {
                UiTestDriver::waitForMainQueue();
                return m_page->presentedViewController() || UiTestDriver::topAlert();
            },
            5000));
        // Whatever the reply, the booking flag must be down once its outcome is on screen.
        QVERIFY(!m_page->isBooking());
    }

private slots:
    void init()
    {
        // A recording world answers every request; the evaluation list gets kEvaluations unless a
        // test replies otherwise.
        m_world = std::make_unique<TestWorld>(TestWorld::Recording);
        m_server = &m_world->server();
        m_server->reply(QStringLiteral("driverEvaluateList.do"), kEvaluations);
        m_log = std::make_unique<LogCapture>();
        m_posted.clear();
        m_opened.clear();
        // Collects the object of each map-page notification for the dispatch test.
        NotificationCenter::defaultCenter().addObserver(
            this, kMapPageGoOrderPageNotification, [this](const Notification &n) { m_posted << n.object.toString(); });
        // Returns true to report the open as handled, and keeps the URL in m_opened.
        UrlOpener::setRecorderForTesting([this](const QString &u) {
            m_opened << u;
            return true;
        });
        // Every test starts signed in, with a known position and address; tests that need
        // something else change these.
        m_world->signIn();
        DriverAPI::sharedInstance().setDLocation(Location(30.25, 120.15));
        DriverAPI::sharedInstance().setDLocationStr(QStringLiteral("文三路"));
    }

    void cleanup()
    {
        // The short wait and the queue drain let late replies and queued calls finish before the
        // observer, recorder, log and world are removed.
        QTest::qWait(20);
        UiTestDriver::waitForMainQueue();
        NotificationCenter::defaultCenter().removeObserver(this);
        UrlOpener::setRecorderForTesting(nullptr);
        m_log.reset();
        // The shared location goes back to no fix, so the next test does not inherit it.
        DriverAPI::sharedInstance().setDLocation(Location());
        m_world.reset();
    }

    void masksPhoneNumbers_data()
    {
        QTest::addColumn<QString>("tel");
        QTest::addColumn<QString>("shown");
        // The first three characters are kept, then five stars; of these rows only the 11-digit
        // number adds its last two digits. Shorter, empty or null input still yields the five
        // stars.
        QTest::newRow("11 digits") << "13912345678"
                                   << "139*****78";
        QTest::newRow("9") << "139123456"
                           << "139*****";
        QTest::newRow("short") << "1391"
                               << "139*****";
        QTest::newRow("two") << "13"
                             << "13*****";
        QTest::newRow("empty") << ""
                               << "*****";
        QTest::newRow("missing") << QString() << "*****";
    }
    void masksPhoneNumbers()
    {
        QFETCH(QString, tel);
        QFETCH(QString, shown);
        QCOMPARE(DriverCenterViewController::generateClientMobilePhone(tel), shown);
    }

    void joinsOrderIdentifiers_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("ids");
        // Identifiers are joined with commas whether they come as a list of texts, a list of
        // numbers or a single value; an empty list or a missing key gives an empty string.
        QTest::newRow("one") << QByteArray(R"({"orderID":["20001"]})") << "20001";
        QTest::newRow("two") << QByteArray(R"({"orderID":["20001","20002"]})") << "20001,20002";
        QTest::newRow("numbers") << QByteArray(R"({"orderID":[20001,20002]})") << "20001,20002";
        QTest::newRow("a text") << QByteArray(R"({"orderID":"20003"})") << "20003";
        QTest::newRow("a number") << QByteArray(R"({"orderID":20004})") << "20004";
        QTest::newRow("empty list") << QByteArray(R"({"orderID":[]})") << "";
        QTest::newRow("none") << QByteArray(R"({})") << "";
    }
    void joinsOrderIdentifiers()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, ids);
        QCOMPARE(DriverCenterViewController::joinedOrderIDs(QJsonDocument::fromJson(reply).object()), ids);
    }

    void showsTheCardAndTheEvaluations()
    {
        showPage();
        QCOMPARE(m_page->title(), QStringLiteral("司机信息"));
        QVERIFY(UiTestDriver::isShowing(QStringLiteral("王师傅")));
        QCOMPARE(m_page->statusLabel()->text(), QStringLiteral("空闲"));
        QVERIFY(UiTestDriver::isShowing(QStringLiteral("距离:300米")));
        // The 64-bit job count appears in full.
        QVERIFY(UiTestDriver::isShowing(QStringLiteral("服务:5000000000次")));
        QVERIFY(UiTestDriver::isShowing(QStringLiteral("驾龄:8年")));
        QCOMPARE(m_page->dTableView()->numberOfRowsInSection(0), 3);
        QCOMPARE(m_page->tableView_titleForHeaderInSection(m_page->dTableView(), 0), QStringLiteral("客户评价"));
        // Both masked forms come from kEvaluations: the 11-digit number and the four-digit one.
        QVERIFY(UiTestDriver::isShowing(QStringLiteral("139*****78")));
        QVERIFY(UiTestDriver::isShowing(QStringLiteral("139*****")));
        QVERIFY(UiTestDriver::isShowing(QStringLiteral("开得很稳")));
        TableViewCell *first = m_page->dTableView()->cellForRowAtIndexPath(IndexPath::indexPathForRow_inSection(0, 0));
        // The 7.5 score shows as rating 7.
        QCOMPARE(static_cast<RatingView *>(first->viewWithTag(DriverCenterViewController::StarsTag))->rating(), 7);
        // Every cell keeps exactly its own five stars.
        QCOMPARE(first->viewWithTag(DriverCenterViewController::StarsTag)->subviews().size(), 5);
        // The evaluation log line carries only the masked number and never the full one.
        const QString logged = m_log->lines().filter(QStringLiteral("评价内容 = ")).first();
        QVERIFY(!logged.contains(QStringLiteral("13912345678")));
        QVERIFY(logged.contains(QStringLiteral("139*****78")));
        // Showing the page asks for the evaluations exactly once.
        QCOMPARE(m_server->urls(QStringLiteral("driverEvaluateList.do")).size(), 1);
        ScreenCapture::capture(m_nav, QStringLiteral("driver-centre"));
    }

    // Free or not decides the word, its colour and whether the driver can be booked.
    void theStatusDecidesWordColourAndBooking_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<bool>("bookable");
        // Only "1" is bookable; "2", "3" and a null status share the red 预约 and the grey button.
        QTest::newRow("free") << "1"
                              << "空闲" << QColor(Qt::green) << true;
        QTest::newRow("busy") << "2"
                              << "预约" << QColor(Qt::red) << false;
        QTest::newRow("other") << "3"
                               << "预约" << QColor(Qt::red) << false;
        QTest::newRow("none") << QString() << "预约" << QColor(Qt::red) << false;
    }
    void theStatusDecidesWordColourAndBooking()
    {
        QFETCH(QString, status);
        QFETCH(QString, word);
        QFETCH(QColor, colour);
        QFETCH(bool, bookable);
        showPage(status);
        QCOMPARE(m_page->statusLabel()->text(), word);
        QCOMPARE(m_page->statusLabel()->textColor(), colour);
        QCOMPARE(m_page->oneKeyButton()->backgroundColor(),
                 bookable ? FlatUI::customOnKeyPointBackgroundColor() : QColor(0xAA, 0xAA, 0xAA));
        // The tap is made in every row, and for a driver who is not free no confirmation appears.
        UiTestDriver::tap(m_page->oneKeyButton());
        AlertView *confirm = UiTestDriver::topAlert();
        QCOMPARE(confirm != nullptr, bookable);
        if (confirm)
            QCOMPARE(confirm->title(), QStringLiteral("确定预约该司机?"));
        // Tapping, even as far as the confirmation, sends no order by itself.
        QVERIFY(m_server->urls(QStringLiteral("submitOrder.do")).isEmpty());
    }

    // The booking sends the driver to the customer's position and its address: every
    // value of both requests, for two places.
    void whatTheServerGets_data()
    {
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lon");
        QTest::addColumn<QString>("address");
        QTest::newRow("Hangzhou") << 30.25 << 120.15 << "文三路";
        // The second address holds blanks and an ampersand, and it must read back unchanged from
        // the query.
        QTest::newRow("Shenzhen, blanks and &") << 22.5431 << 114.0579 << "福田区 深南大道&1号";
    }
    void whatTheServerGets()
    {
        QFETCH(double, lat);
        QFETCH(double, lon);
        QFETCH(QString, address);
        DriverAPI::sharedInstance().setDLocation(Location(lat, lon));
        DriverAPI::sharedInstance().setDLocationStr(address);
        // A refusing reply is enough here, because only the requests are checked.
        m_server->reply(QStringLiteral("submitOrder.do"), R"({"result":0})");
        showPage();
        book();
        using namespace OrderingQuery;
        // The evaluation request asks for page 1 of this driver's list.
        QCOMPARE(
            items(m_server->urls(QStringLiteral("driverEvaluateList.do")).last()),
            (Items{{"ver", ver()}, {"driverBh", "HZ0012"}, {"page", "1"}, {"protocol", kToken}, {"agentID", AgentID}}));
        // The order carries the customer's number and ID, the address and position set above,
        // accuracy 1 and the driver number.
        QCOMPARE(items(m_server->urls(QStringLiteral("submitOrder.do")).last()), (Items{{"ver", ver()},
                                                                                        {"clientTel", kTel},
                                                                                        {"clientID", kClientID},
                                                                                        {"startAddress", address},
                                                                                        {"lat", degrees(lat)},
                                                                                        {"lon", degrees(lon)},
                                                                                        {"accuracy", "1"},
                                                                                        {"driverBh", "HZ0012"},
                                                                                        {"protocol", kToken},
                                                                                        {"agentID", AgentID}}));
    }

    void signedOutTheBookingWaitsForASignIn()
    {
        // Signed out, the tap brings up the login panel under the title 未登录 instead of a
        // confirmation.
        TestWorld::signOut();
        showPage();
        QVERIFY(UiTestDriver::tap(m_page->oneKeyButton()));
        QCOMPARE(m_page->navigationItem()->title(), QStringLiteral("未登录"));
        QVERIFY(m_page->dLoginView());
        QVERIFY(!UiTestDriver::topAlert());
        // Back takes only the panel away.
        m_page->handleBackItem();
        QVERIFY(!m_page->dLoginView());
        QCOMPARE(m_nav->topViewController(), m_page.data());
        UiTestDriver::tap(m_page->oneKeyButton());
        QVERIFY(m_page->dLoginView());
        // Signing in and then reporting success restores the title 司机中心 and removes the panel
        // without booking. The next tap asks for confirmation, and button 0 cancels it, so no
        // order is sent.
        m_world->signIn();
        m_page->customLoginInSuccessDelegate();
        QCOMPARE(m_page->navigationItem()->title(), QStringLiteral("司机中心"));
        QVERIFY(!m_page->dLoginView());
        QVERIFY(!UiTestDriver::topAlert());
        QVERIFY(UiTestDriver::tap(m_page->oneKeyButton()));
        QVERIFY(UiTestDriver::topAlert());
        QVERIFY(UiTestDriver::tapAlertButton(UiTestDriver::topAlert(), 0));
        UiTestDriver::waitForMainQueue();
        QVERIFY(m_server->urls(QStringLiteral("submitOrder.do")).isEmpty());
    }

    void answersEveryBookingReply_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("countdownIds");
        QTest::addColumn<QString>("alert");
        // Result 1, given as a number or as text, with at least one identifier opens the countdown
        // with the joined identifiers. An empty list, result 0, result "2", an unparsable body or
        // an empty one each end in an alert, and "2" gets the daily-limit wording.
        QTest::newRow("one order") << QByteArray(R"({"result":1,"orderID":["20001"]})") << "20001"
                                   << "";
        QTest::newRow("two orders") << QByteArray(R"({"result":"1","orderID":["20001","20002"]})") << "20001,20002"
                                    << "";
        QTest::newRow("no identifier") << QByteArray(R"({"result":1,"orderID":[]})") << ""
                                       << "温馨提醒：一键预约失败!";
        QTest::newRow("daily limit") << QByteArray(R"({"result":"2"})") << ""
                                     << "温馨提醒：您当日下单数已超过限额，请联系客服！";
        QTest::newRow("refused") << QByteArray(R"({"result":0})") << ""
                                 << "温馨提醒：一键预约失败!";
        QTest::newRow("not json") << QByteArray("oops") << ""
                                  << "温馨提醒：一键预约失败!";
        QTest::newRow("no reply") << QByteArray() << ""
                                  << "温馨提醒：一键预约失败!";
    }
    void answersEveryBookingReply()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, countdownIds);
        QFETCH(QString, alert);
        m_server->reply(QStringLiteral("submitOrder.do"), reply);
        showPage();
        book();
        const QList<QUrl> sent = m_server->urls(QStringLiteral("submitOrder.do"));
        QCOMPARE(sent.size(), 1);
        // The order names this page's driver.
        QVERIFY(sent.first().query().contains(QStringLiteral("driverBh=HZ0012")));
        UiTestDriver::settle(0.5);
        // A successful reply presents a navigation controller whose top page is the countdown,
        // which is given the driverCenterBack tag.
        auto *nav = qobject_cast<NavigationController *>(m_page->presentedViewController());
        if (countdownIds.isEmpty()) {
            QVERIFY(!nav);
            QVERIFY(UiTestDriver::topAlert());
            QCOMPARE(UiTestDriver::topAlert()->title(), alert);
            return;
        }
        QVERIFY(nav);
        auto *countdown = qobject_cast<CountdownViewController *>(nav->topViewController());
        QVERIFY(countdown);
        QCOMPARE(countdown->cOrderId(), countdownIds);
        QCOMPARE(countdown->cNoticeMessageTag(), QStringLiteral("driverCenterBack"));
    }

    void noFixNoBooking()
    {
        // An empty Location means no fix, so the confirmation sends nothing and shows the alert
        // asking the customer to wait for a position.
        DriverAPI::sharedInstance().setDLocation(Location());
        m_server->reply(QStringLiteral("submitOrder.do"), R"({"result":1,"orderID":["20001"]})");
        showPage();
        QVERIFY(UiTestDriver::tap(m_page->oneKeyButton()));
        QVERIFY(UiTestDriver::tapAlertButton(UiTestDriver::topAlert(), 1));
        UiTestDriver::waitForMainQueue();
        QVERIFY(m_server->urls(QStringLiteral("submitOrder.do")).isEmpty());
        QCOMPARE(UiTestDriver::topAlert()->title(), QStringLiteral("温馨提醒：正在获取您的位置，请稍后再试。"));
    }

    void oneBookingAtATime()
    {
        showPage();
        // The failing reply keeps the first booking in flight while a second call and a tap
        // arrive. Neither sends a request nor opens a confirmation, so exactly one order goes out,
        // followed by its failure alert.
        m_server->reply(QStringLiteral("submitOrder.do"), InterceptedReply::fail(300));
        m_page->getOnePointReverseDriver();
        QVERIFY(m_page->isBooking());
        m_page->getOnePointReverseDriver();
        UiTestDriver::tap(m_page->oneKeyButton());
        QVERIFY(!UiTestDriver::topAlert());
        QVERIFY(QTest::qWaitFor(
            [&] {
                UiTestDriver::waitForMainQueue();
                return !m_page->isBooking();
            },
            5000));
        QCOMPARE(m_server->urls(QStringLiteral("submitOrder.do")).size(), 1);
        QVERIFY(UiTestDriver::topAlert());
        QCOMPARE(UiTestDriver::topAlert()->title(), QStringLiteral("温馨提醒：一键预约失败!"));
    }

    void aPageThatHasLeftPresentsNothing()
    {
        // Both replies are delayed so that the page can be popped while its booking is still in
        // flight.
        m_server->reply(QStringLiteral("driverEvaluateList.do"), InterceptedReply::respond(kEvaluations, 300));
        m_server->reply(QStringLiteral("submitOrder.do"),
                        InterceptedReply::respond(R"({"result":1,"orderID":["20001"]})", 300));
        showPage();
        m_page->getOnePointReverseDriver();
        // Held in a QPointer because the popped page may be deleted before the reply lands.
        QPointer<DriverCenterViewController> page = m_page;
        m_nav->popViewControllerAnimated(false);
        // Waits until the order has gone out, then long enough for the delayed reply to be
        // handled.
        QTRY_COMPARE(m_server->urls(QStringLiteral("submitOrder.do")).size(), 1);
        QTest::qWait(500);
        UiTestDriver::waitForMainQueue();
        UiTestDriver::settle(1);
        // After leaving, the page must not present the countdown: neither the navigation
        // controller nor the page, if it still exists, presents anything.
        QVERIFY(!m_nav->presentedViewController());
        QVERIFY(!page || !page->presentedViewController());
    }

    void dispatchedGoesBackAndTellsTheMapTab()
    {
        showPage();
        // An object other than "1" leaves both the page and the map tab alone.
        NotificationCenter::defaultCenter().postNotificationName(kDriverCenterBackNotification, QStringLiteral("2"));
        UiTestDriver::settle(1);
        QCOMPARE(m_nav->topViewController(), m_page.data());
        QVERIFY(m_posted.isEmpty());
        // Object "1" posts the map-page notification with "1" at once and hides the bar; the page
        // is off the top of the stack after the settle.
        NotificationCenter::defaultCenter().postNotificationName(kDriverCenterBackNotification, QStringLiteral("1"));
        QCOMPARE(m_posted, QStringList{QStringLiteral("1")});
        QVERIFY(m_nav->isNavigationBarHidden());
        UiTestDriver::settle(1);
        QVERIFY(m_nav->topViewController() != m_page.data());
    }

    void photoTogglesAndComesBackToItsFirstFrame()
    {
        showPage();
        ImageView *photo = m_page->dDriverImgView();
        // The first tap hides the bar and widens the photo to the 320-point screen; the second tap
        // restores the bar and the 60 × 60 frame at 5, 5.
        QVERIFY(UiTestDriver::tap(photo));
        QVERIFY(m_nav->isNavigationBarHidden());
        QCOMPARE(photo->frame().width(), 320.0);
        QVERIFY(UiTestDriver::tap(photo));
        QVERIFY(!m_nav->isNavigationBarHidden());
        QCOMPARE(photo->frame(), QRectF(5, 5, 60, 60));
    }

    // A portrait photo of 120 x 160 fills the width and keeps its proportions, on black.
    void theFullScreenPhotoKeepsItsAspect()
    {
        // Scaling 120 × 160 to a width of 320 gives a height of 160 × 320 / 120 ≈ 427, centred at
        // (568 − 427) / 2 ≈ 71.
        QImage portrait(120, 160, QImage::Format_RGB32);
        portrait.fill(Qt::red);
        showPage(QStringLiteral("1"), driver(QStringLiteral("1"), portrait));
        QVERIFY(UiTestDriver::tap(m_page->dDriverImgView()));
        UiTestDriver::settle();
        const QImage shown = ScreenCapture::grab(Window::keyWindow());
        ScreenCapture::save(shown, QStringLiteral("driver-photo-full-screen"));
        // 320 x 427 in the middle of the 568-point screen: y 71 to 497.
        QCOMPARE(ScreenCapture::colorAt(shown, QPointF(160, 284)), QColor(Qt::red));
        QCOMPARE(ScreenCapture::colorAt(shown, QPointF(2, 284)), QColor(Qt::red));
        // y 40 and y 530 lie above and below the photo, so they must show the black backdrop.
        QCOMPARE(ScreenCapture::colorAt(shown, QPointF(160, 40)), QColor(Qt::black));
        QCOMPARE(ScreenCapture::colorAt(shown, QPointF(160, 530)), QColor(Qt::black));
        QVERIFY(UiTestDriver::tap(m_page->dDriverImgView()));
        // Once back in the card, the photo fills its small frame again.
        QCOMPARE(m_page->dDriverImgView()->contentMode(), ContentMode::ScaleToFill);
    }

    void callsTheHotline()
    {
        showPage();
        // The call button offers an action sheet, and its first button opens the hotline as a tel
        // URL, which lands in m_opened.
        QVERIFY(UiTestDriver::tap(m_page->callButton()));
        ActionSheet *sheet = UiTestDriver::topActionSheet();
        QVERIFY(sheet);
        QCOMPARE(sheet->title(), QStringLiteral("拨打电话"));
        QVERIFY(UiTestDriver::tapActionSheetButton(sheet, 0));
        QCOMPARE(m_opened, QStringList{QStringLiteral("tel://4000000000")});
    }
};

VEROLT_UI_TEST_MAIN(TestDriverCenterViewController)
#include "tst_DriverCenterViewController.moc"
