// The order form as a signed-in customer fills it in against the stand-in order server:
// its four rows, the sheets for time and drivers, the contact phone typed or picked from
// the address book, the start address from the map or the address search, the check,
// the confirmation, what goes over the wire, and each answer's report. Signed out, the
// sign-in panel stands in its place.
#include "ScreenCapture.h"
#include "TestWorld.h"
#include "UiTestDriver.h"
#include "config/FlatUI.h"
#include "config/Settings.h"
#include "core/LogCapture.h"
#include "net/DriverAPI.h"
#include "net/RunTimeShare.h"
#include "ordering/AddressViewController.h"
#include "ordering/SubmitOrderViewController.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UrlOpener.h"
#include "platform/services/PeoplePickerNavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/core/Appearance.h"
#include "platform/ui/dialogs/ActionSheet.h"
#include "platform/ui/dialogs/AlertView.h"
#include "platform/ui/dialogs/ProgressHUD.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/navigation/TabBarController.h"
#include "platform/ui/navigation/Window.h"
#include "platform/ui/text/TextField.h"
#include "ui/LoginView.h"

#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <memory>

namespace {

using TestFixtures::kTel;
// The start address every test expects. init sets it as the driver API's location text, and
// expectedQuery uses it as the default startAddress.
const QString kAddress = QStringLiteral("浙江省杭州市西湖区文三路100号");

// Percent-encodes the string's UTF-8 bytes the way the form's query does. The result is pure
// ASCII, so fromLatin1 reads it back unchanged.
QString escaped(const QString &s)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(s));
}

// Builds the payload of the address notification: the place text and its point as a "lat,lon"
// string.
QVariantMap entry(const QString &address, const QString &location)
{
    return {{QStringLiteral("address"), address}, {QStringLiteral("location"), location}};
}

// Finds the detail label that a row's cell keeps under a tag; the tests use 501 for address, 503
// for time and 504 for drivers. Returns null when the table gives no cell for that row, and casts
// the tagged view to Label without checking.
Label *rowLabel(TableView *table, int row, int tag)
{
    TableViewCell *cell = table->cellForRowAtIndexPath(IndexPath::indexPathForRow_inSection(row, 0));
    return cell ? static_cast<Label *>(cell->viewWithTag(tag)) : nullptr;
}

} // namespace

class TestSubmitOrderViewController : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestWorld> world;
    // Points into world, so it is only valid between init and cleanup.
    StandInFixture *standIn = nullptr;
    // QPointer fields turn null instead of dangling once the window and its controllers are torn
    // down.
    QPointer<TabBarController> tabs;
    QPointer<SubmitOrderViewController> form;
    // URLs the form asked to open; the recorder set in init collects them instead of opening them.
    QStringList opened;
    OrderServerState::Session session;

    void signIn() { session = world->signIn(); }

    // The four tabs with the form second, the form's tab selected.
    void showForm()
    {
        form = new SubmitOrderViewController();
        tabs = new TabBarController();
        // The three plain controllers let the tests leave the form and come back to it by tabbing,
        // and tab 2 is where closing the report of a taken order ends up.
        tabs->setViewControllers({new NavigationController(new ViewController()), new NavigationController(form),
                                  new NavigationController(new ViewController()),
                                  new NavigationController(new ViewController())});
        tabs->setSelectedIndex(1);
        UiTestDriver::showRoot(tabs);
        UiTestDriver::settle();
    }

    // Opens a sheet through one of the form's handlers and taps the button at the given index. It
    // then settles, so the choice is applied before the caller reads the form.
    void choose(void (SubmitOrderViewController::*open)(), int button)
    {
        (form->*open)();
        ActionSheet *sheet = UiTestDriver::topActionSheet();
        // A failing QVERIFY here returns only from this helper; the failure is still recorded for
        // the test.
        QVERIFY(sheet);
        QVERIFY(UiTestDriver::tapActionSheetButton(sheet, button));
        UiTestDriver::settle();
    }

    void setContact(const QString &text)
    {
        // As typed: editing ends with the keyboard closed, which stores the text.
        TextField *field = form->sContactField();
        // The field takes focus first, so that resigning it ends the editing and the form stores
        // the text.
        QVERIFY(field->becomeFirstResponder());
        field->setText(text);
        QVERIFY(field->resignFirstResponder());
    }

    // Taps "提交订单" and "确定", and waits for the report.
    AlertView *submitAndConfirm()
    {
        UiTestDriver::tap(form->submitButton());
        AlertView *confirm = UiTestDriver::topAlert();
        if (!confirm || confirm->title() != QStringLiteral("确定下单?"))
            return nullptr;
        // Button 1 of the confirmation sends the order; button 0 dismisses it without sending.
        UiTestDriver::tapAlertButton(confirm, 1);
        UiTestDriver::settle();
        if (!standIn->waitForRequests(QStringLiteral("submitOrder.do")))
            return nullptr;
        // The answer crosses from the URL session's worker to the main queue.
        if (!QTest::qWaitFor([this] { return !form->isSubmitting(); }, 5000))
            return nullptr;
        UiTestDriver::settle();
        return UiTestDriver::topAlert();
    }

    QString expectedQuery(const QString &minutes, int count, const QString &contact, const QString &lat,
                          const QString &lon, const QString &address = kAddress) const
    {
        // The exact field order and encoding of the order query. ver, accuracy and the empty
        // endAddress and contactName are fixed. clientID, address, contact and token are
        // percent-encoded, while clientTel and agentID go in raw. lat and lon are the six-decimal
        // strings the caller passes; for example, one hour gives yuYueTime 60.
        return "ver=3.150000&clientID=" + escaped(session.clientID) + "&clientTel=" + kTel + "&startAddress="
               + escaped(address) + "&endAddress=&yuYueTime=" + minutes + "&driverCount=" + QString::number(count)
               + "&contactName=&contactTel=" + escaped(contact) + "&lat=" + lat + "&lon=" + lon
               + "&accuracy=0&protocol=" + escaped(session.token) + "&agentID=" + AgentID;
    }

private slots:
    void initTestCase()
    {
        // The bars as the app colours them at start-up, so that the pictures show them.
        Appearance::navigationBar().setBarTintColor(FlatUI::customNavigationBarTintColor());
        // Set once for the whole run, before any form is shown, so every captured picture uses
        // these tints.
        Appearance::tabBar().setBarTintColor(FlatUI::customTabbarBarTintColor());
    }
    void init()
    {
        world = std::make_unique<TestWorld>(TestWorld::StandIn);
        standIn = &world->standIn();
        DriverAPI &api = DriverAPI::sharedInstance();
        api.setDLocation(Location(30.2783, 120.1405));
        api.setDLocationStr(kAddress);
        opened.clear();
        // The recorder returns true, so the form treats each URL as opened.
        UrlOpener::setRecorderForTesting([this](const QString &url) {
            opened << url;
            return true;
        });
    }
    void cleanup()
    {
        // The world goes first; the shared driver API state and the URL recorder are then cleared
        // so the next test does not inherit them.
        world.reset();
        UrlOpener::setRecorderForTesting(nullptr);
        DriverAPI &api = DriverAPI::sharedInstance();
        api.setDLocation(Location());
        api.setDLocationStr(QString());
    }

    void theFormShowsTheSessionsValues()
    {
        signIn();
        showForm();
        QCOMPARE(form->title(), QStringLiteral("下单"));
        // The signed-in form has four rows: address, contact, time and driver count. Address comes
        // from the driver location text, contact from the session phone, and the defaults are now
        // and one driver.
        TableView *table = form->sTableView();
        QVERIFY(table);
        QCOMPARE(table->numberOfRowsInSection(0), 4);
        QCOMPARE(table->cellForRowAtIndexPath(IndexPath::indexPathForRow_inSection(0, 0))->textLabel()->text(),
                 QStringLiteral("服务位置"));
        QCOMPARE(rowLabel(table, 0, 501)->text(), kAddress);
        QCOMPARE(form->sContactField()->text(), kTel);
        QCOMPARE(rowLabel(table, 2, 503)->text(), QStringLiteral("现在"));
        QCOMPARE(rowLabel(table, 3, 504)->text(), QStringLiteral("1人"));
        QVERIFY(UiTestDriver::isShowing(QStringLiteral("通讯录")));
        QVERIFY(UiTestDriver::isShowing(QStringLiteral("提交订单")));
        ScreenCapture::capture(form.data(), QStringLiteral("order-form"));
    }

    void signedOutShowsThePanelAndKeepsTheForm()
    {
        showForm();
        // Signed out, the form shows the sign-in panel and builds no table at all.
        QCOMPARE(form->title(), QStringLiteral("未登录"));
        QVERIFY(form->sLoginView());
        QVERIFY(!form->sTableView());
        ScreenCapture::capture(form.data(), QStringLiteral("order-form-signed-out"));

        signIn();
        // Signing in alone does not switch the form; this call tells it the sign-in succeeded, and
        // the table then replaces the panel.
        form->customLoginInSuccessDelegate();
        UiTestDriver::settle();
        QCOMPARE(form->title(), QStringLiteral("下单"));
        QVERIFY(form->sTableView());
        QVERIFY(!form->sLoginView());
        // Button 2 of the time sheet is two hours; the end of the test checks that this choice
        // survives signing out and back in.
        choose(&SubmitOrderViewController::handleOrderTimeMethod, 2);

        // The form checks the flag when it is shown again, which is why each flip is followed by
        // tabbing away and back.
        RunTimeShare::sharedInstance().setLoginInOrOut(false);
        QVERIFY(UiTestDriver::tapTab(tabs, 0));
        QVERIFY(UiTestDriver::tapTab(tabs, 1));
        UiTestDriver::settle();
        QCOMPARE(form->title(), QStringLiteral("未登录"));
        QVERIFY(!form->sTableView());
        RunTimeShare::sharedInstance().setLoginInOrOut(true);
        QVERIFY(UiTestDriver::tapTab(tabs, 0));
        QVERIFY(UiTestDriver::tapTab(tabs, 1));
        UiTestDriver::settle();
        QCOMPARE(form->sBeginTime(), QStringLiteral("2小时"));
        QCOMPARE(form->sBeginAddr(), kAddress);
    }

    void theServerHearsTheChosenTimeAndCount_data()
    {
        // Time button i maps to 0, 60, 120 or 180 minutes in the query, and driver button i maps
        // to i + 1 drivers.
        QTest::addColumn<int>("timeButton");
        QTest::addColumn<int>("countButton");
        QTest::addColumn<QString>("minutes");
        QTest::addColumn<int>("count");
        QTest::newRow("now, one driver") << 0 << 0 << "0" << 1;
        QTest::newRow("one hour, two") << 1 << 1 << "60" << 2;
        QTest::newRow("two hours, three") << 2 << 2 << "120" << 3;
        QTest::newRow("three hours, one") << 3 << 0 << "180" << 1;
    }
    void theServerHearsTheChosenTimeAndCount()
    {
        QFETCH(int, timeButton);
        QFETCH(int, countButton);
        QFETCH(QString, minutes);
        QFETCH(int, count);
        signIn();
        showForm();
        choose(&SubmitOrderViewController::handleOrderTimeMethod, timeButton);
        choose(&SubmitOrderViewController::handleDriverNumberMethod, countButton);
        QCOMPARE(rowLabel(form->sTableView(), 2, 503)->text(), form->sBeginTime());
        setContact(QStringLiteral("13912345678"));

        AlertView *report = submitAndConfirm();
        QVERIFY(report);
        QCOMPARE(QString::fromLatin1(standIn->queries(QStringLiteral("submitOrder.do")).last()),
                 expectedQuery(minutes, count, QStringLiteral("13912345678"), QStringLiteral("30.278299"),
                               QStringLiteral("120.140503")));
        QCOMPARE(report->title(), QStringLiteral("温馨提醒：您的订单已发送成功！"));
        ScreenCapture::capture(form.data(), QStringLiteral("order-form-sent"));
        QVERIFY(UiTestDriver::tapAlertButton(report, 0));
        UiTestDriver::settle();
        // Closing the success report moves the tabs from the form to tab 2.
        QCOMPARE(tabs->selectedIndex(), 2);
    }

    void eachAnswerHasItsReport_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("tabAfterClosing");
        QTest::addColumn<bool>("contactReset");
        // A result of 2 over the limit and a text "1" both count as an order taken: closing moves
        // to tab 2 and the contact resets. Refused, missing and non-JSON answers stay on tab 1 and
        // keep the typed contact.
        QTest::newRow("daily limit") << QByteArray(R"({"result":2})")
                                     << "温馨提醒：您当日下单数已超过限额，请联系客服！" << 2 << true;
        QTest::newRow("refused") << QByteArray(R"({"result":0})") << "温馨提醒：您的订单下发失败！" << 1 << false;
        QTest::newRow("result as a text")
            << QByteArray(R"({"result":"1"})") << "温馨提醒：您的订单已发送成功！" << 2 << true;
        QTest::newRow("no result") << QByteArray(R"({})") << "温馨提醒：您的订单下发失败！" << 1 << false;
        QTest::newRow("not JSON") << QByteArray("<html>") << "温馨提醒：您的订单下发失败！" << 1 << false;
    }
    void eachAnswerHasItsReport()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, title);
        QFETCH(int, tabAfterClosing);
        QFETCH(bool, contactReset);
        signIn();
        showForm();
        standIn->setReply(QStringLiteral("submitOrder.do"), 200, body);
        setContact(QStringLiteral("13912345678"));
        choose(&SubmitOrderViewController::handleOrderTimeMethod, 1);
        AlertView *report = submitAndConfirm();
        QVERIFY(report);
        QCOMPARE(report->title(), title);
        QVERIFY(UiTestDriver::tapAlertButton(report, 0));
        UiTestDriver::settle();
        QCOMPARE(tabs->selectedIndex(), tabAfterClosing);

        // The contact goes back to the session phone only after an order was taken.
        form->customReloadTableView();
        QCOMPARE(form->sContactField()->text(), contactReset ? kTel : QStringLiteral("13912345678"));
        // The chosen time of one hour stays, whatever the answer was.
        QCOMPARE(form->sBeginTime(), QStringLiteral("1小时"));
    }

    void theContactMustHaveElevenCharacters_data()
    {
        QTest::addColumn<QString>("contact");
        QTest::addColumn<bool>("confirms");
        // Only the length is checked: eleven characters of any kind open the confirmation. Ten,
        // twelve or none show an error HUD instead.
        QTest::newRow("10") << "1391234567" << false;
        QTest::newRow("11") << "13912345678" << true;
        QTest::newRow("12") << "139123456789" << false;
        QTest::newRow("11 of any kind") << "(0571)88-12" << true;
        QTest::newRow("empty") << "" << false;
    }
    void theContactMustHaveElevenCharacters()
    {
        QFETCH(QString, contact);
        QFETCH(bool, confirms);
        signIn();
        showForm();
        setContact(contact);
        UiTestDriver::tap(form->submitButton());
        AlertView *alert = UiTestDriver::topAlert();
        QCOMPARE(alert != nullptr, confirms);
        if (confirms) {
            // The confirmation lists address, contact, time and count; tapping button 0 dismisses
            // it, so nothing is sent.
            QCOMPARE(alert->message(),
                     QStringLiteral("服务位置:%1\n联系电话:%2\n服务时间:现在\n司机人数:1人").arg(kAddress, contact));
            UiTestDriver::tapAlertButton(alert, 0);
            UiTestDriver::settle();
        } else {
            QCOMPARE(ProgressHUD::currentForm(), ProgressHUD::Form::Error);
            QCOMPARE(ProgressHUD::currentStatus(), QStringLiteral("请输入正确地联系电话"));
        }
        // Nothing reaches the server in any row, whether it was rejected or cancelled.
        QVERIFY(standIn->requests(QStringLiteral("submitOrder.do")).isEmpty());
    }

    void noStartAddressSendsNothing()
    {
        // Without a location text the form has no start address. The submit tap shows only a HUD:
        // no confirmation and no request.
        DriverAPI::sharedInstance().setDLocationStr(QString());
        signIn();
        showForm();
        UiTestDriver::tap(form->submitButton());
        QVERIFY(!UiTestDriver::topAlert());
        QCOMPARE(ProgressHUD::currentStatus(), QStringLiteral("请选择开始地址"));
        QVERIFY(standIn->requests(QStringLiteral("submitOrder.do")).isEmpty());
    }

    void aSecondConfirmationWhileSendingIsIgnored()
    {
        signIn();
        showForm();
        // The slow fault keeps the first request in flight for 300 ms, so the second tap and the
        // direct submit call both land while the form is still submitting.
        standIn->setFault(QStringLiteral("submitOrder.do"), FaultMode::Slow, 300);
        UiTestDriver::tap(form->submitButton());
        UiTestDriver::tapAlertButton(UiTestDriver::topAlert(), 1);
        UiTestDriver::settle();
        QVERIFY(form->isSubmitting());
        UiTestDriver::tap(form->submitButton());
        QVERIFY(!UiTestDriver::topAlert());
        form->customSubmitOrder();
        QVERIFY(standIn->waitForRequests(QStringLiteral("submitOrder.do")));
        QVERIFY(QTest::qWaitFor([this] { return !form->isSubmitting(); }, 5000));
        UiTestDriver::settle();
        QCOMPARE(standIn->requests(QStringLiteral("submitOrder.do")).size(), 1);
    }

    void coordinatesOutsideChinaAreReplacedAtSubmission_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("lat");
        QTest::addColumn<QString>("lon");
        // A point the form accepts is sent as given. Longitude 140 and 0,0 are replaced by the
        // driver location 30.25, 120.16, printed as a float as 30.250000 and 120.160004.
        QTest::newRow("inside: kept") << "31.230000,121.470001"
                                      << "31.230000"
                                      << "121.470001";
        QTest::newRow("longitude 140") << "35.000000,140.000000"
                                       << "30.250000"
                                       << "120.160004";
        QTest::newRow("0 and 0") << "0.000000,0.000000"
                                 << "30.250000"
                                 << "120.160004";
    }
    void coordinatesOutsideChinaAreReplacedAtSubmission()
    {
        QFETCH(QString, location);
        QFETCH(QString, lat);
        QFETCH(QString, lon);
        signIn();
        showForm();
        NotificationCenter::defaultCenter().postNotificationName(kAddressToOrderNotification,
                                                                 entry(QStringLiteral("上海人民广场"), location));
        // Set after the address has arrived, so the replacement point can only be picked up at
        // submission.
        DriverAPI::sharedInstance().setDLocation(Location(30.25, 120.16));
        QVERIFY(submitAndConfirm());
        QCOMPARE(QString::fromLatin1(standIn->queries(QStringLiteral("submitOrder.do")).last()),
                 expectedQuery(QStringLiteral("0"), 1, kTel, lat, lon, QStringLiteral("上海人民广场")));
    }

    void aChosenAddressTakesWhatItCarries_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("scrolled");
        QTest::addColumn<QString>("shownAddress");
        QTest::addColumn<float>("lat");
        QTest::addColumn<float>("lon");
        // The start point from init. latitude() and longitude() return float, so the expected
        // values are floats too.
        const float lat0 = float(30.2783), lon0 = float(120.1405);
        // Text and point go together: an entry missing either half changes neither.
        QTest::newRow("both") << "延安路1号"
                              << "30.262000,120.165497" << false << "延安路1号" << 30.262f << 120.165497f;
        QTest::newRow("both, scrolled") << "延安路1号"
                                        << "30.262000,120.165497" << true << "延安路1号" << 30.262f << 120.165497f;
        QTest::newRow("empty address") << ""
                                       << "30.262000,120.165497" << false << kAddress << lat0 << lon0;
        QTest::newRow("no comma") << "延安路1号"
                                  << "30.262000" << false << kAddress << lat0 << lon0;
        QTest::newRow("nothing before the comma") << "延安路1号"
                                                  << ",120.1" << false << kAddress << lat0 << lon0;
        QTest::newRow("nothing after the comma") << "延安路1号"
                                                 << "30.1," << false << kAddress << lat0 << lon0;
        QTest::newRow("too short") << "延安路1号"
                                   << "," << false << kAddress << lat0 << lon0;
        QTest::newRow("no location") << "延安路1号" << QString() << false << kAddress << lat0 << lon0;
    }
    void aChosenAddressTakesWhatItCarries()
    {
        QFETCH(QString, address);
        QFETCH(QString, location);
        QFETCH(bool, scrolled);
        QFETCH(QString, shownAddress);
        QFETCH(float, lat);
        QFETCH(float, lon);
        signIn();
        showForm();
        TableView *table = form->sTableView();
        const IndexPath addressRow = IndexPath::indexPathForRow_inSection(0, 0);
        if (scrolled) {
            // The start-address row out of sight when the address comes: it shows there
            // when the customer scrolls back.
            table->setContentOffset(QPointF(0, 100));
            // Lets the table lay out its visible rows for the new offset before they are checked.
            UiTestDriver::waitForMainQueue();
            QVERIFY(!table->indexPathsForVisibleRows().contains(addressRow));
            QVERIFY(!table->visibleCells().isEmpty());
        }
        // Captures log lines from here on; the form logs the address text of every message it
        // gets, including the ones it rejects, as in the empty-address row.
        LogCapture log;
        NotificationCenter::defaultCenter().postNotificationName(kAddressToOrderNotification, entry(address, location));
        QCOMPARE(form->sBeginAddr(), shownAddress);
        if (scrolled) {
            // Scrolling back makes the table show the address row again, and its label is checked
            // next.
            table->setContentOffset(QPointF(0, 0));
            UiTestDriver::waitForMainQueue();
        }
        QCOMPARE(rowLabel(table, 0, 501)->text(), shownAddress);
        QCOMPARE(form->latitude(), lat);
        QCOMPARE(form->longitude(), lon);
        QVERIFY(log.lines().contains(QStringLiteral("***SubmitOrderViewController get message:") + address));
    }

    // A contact emptied with the clear button comes back as the session phone at the
    // next drawing of the form; another number typed in stays.
    void anEmptiedContactComesBackAsTheSessionPhone_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("emptied") << "" << kTel;
        QTest::newRow("another number") << "13912345678"
                                        << "13912345678";
    }
    void anEmptiedContactComesBackAsTheSessionPhone()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        signIn();
        showForm();
        setContact(typed);
        // A redraw of the table is the point where an empty contact falls back to the session
        // phone.
        form->customReloadTableView();
        QCOMPARE(form->sContactField()->text(), shown);
        // Leaving the tab and coming back must give the same contact as the redraw did.
        QVERIFY(UiTestDriver::tapTab(tabs, 0));
        QVERIFY(UiTestDriver::tapTab(tabs, 1));
        UiTestDriver::settle();
        QCOMPARE(form->sContactField()->text(), shown);
    }

    void theMapsAddressComesWithItsPoint()
    {
        signIn();
        showForm();
        // The map message carries only the address text; the point sent with it comes from the
        // driver location set here.
        DriverAPI::sharedInstance().setDLocation(Location(30.25, 120.16));
        NotificationCenter::defaultCenter().postNotificationName(
            kUpdateUserLocationNotification, QVariant(), {{QStringLiteral("address"), QStringLiteral("南山路1号")}});
        QCOMPARE(rowLabel(form->sTableView(), 0, 501)->text(), QStringLiteral("南山路1号"));
        QVERIFY(submitAndConfirm());
        QCOMPARE(QString::fromLatin1(standIn->queries(QStringLiteral("submitOrder.do")).last()),
                 expectedQuery(QStringLiteral("0"), 1, kTel, QStringLiteral("30.250000"), QStringLiteral("120.160004"),
                               QStringLiteral("南山路1号")));
    }

    // The map refreshes (each tap on the map tab) while the customer fills the form in:
    // the place chosen in the search goes out whole, with its own point; once that order
    // is sent, the map's place takes over again at the next refresh.
    void aChosenAddressOutlastsMapRefreshesUntilItsOrderGoes()
    {
        signIn();
        showForm();
        NotificationCenter::defaultCenter().postNotificationName(
            kAddressToOrderNotification, entry(QStringLiteral("延安路1号"), "30.262000,120.165497"));
        // A map refresh moves the driver location, then posts the map's address text.
        const auto mapRefresh = [](const QString &address, const Location &point) {
            DriverAPI::sharedInstance().setDLocation(point);
            NotificationCenter::defaultCenter().postNotificationName(kUpdateUserLocationNotification, QVariant(),
                                                                     {{QStringLiteral("address"), address}});
        };
        mapRefresh(QStringLiteral("南山路1号"), Location(30.25, 120.16));
        // The address chosen in the search stays shown after a map refresh.
        QCOMPARE(rowLabel(form->sTableView(), 0, 501)->text(), QStringLiteral("延安路1号"));
        QVERIFY(submitAndConfirm());
        QCOMPARE(QString::fromLatin1(standIn->queries(QStringLiteral("submitOrder.do")).last()),
                 expectedQuery(QStringLiteral("0"), 1, kTel, QStringLiteral("30.261999"), QStringLiteral("120.165497"),
                               QStringLiteral("延安路1号")));
        // Closing the success report counts the order as sent, so the search choice no longer
        // holds.
        UiTestDriver::tapAlertButton(UiTestDriver::topAlert(), 0);
        UiTestDriver::settle();

        // Closing the report moved the tabs to tab 2, so the form's tab is selected again before
        // the next refresh.
        tabs->setSelectedIndex(1);
        UiTestDriver::settle();
        mapRefresh(QStringLiteral("南山路1号"), Location(30.25, 120.16));
        QCOMPARE(form->sBeginAddr(), QStringLiteral("南山路1号"));
        QCOMPARE(form->latitude(), 30.25f);
        QCOMPARE(form->longitude(), 120.16f);
    }

    void moreDriversCallsTheHotline_data()
    {
        QTest::addColumn<bool>("timeSheet");
        QTest::addColumn<int>("button");
        // The last button of each sheet calls the hotline: index 4 on the time sheet, index 3 on
        // the driver sheet.
        QTest::newRow("time sheet") << true << 4;
        QTest::newRow("driver sheet") << false << 3;
    }
    void moreDriversCallsTheHotline()
    {
        QFETCH(bool, timeSheet);
        QFETCH(int, button);
        signIn();
        showForm();
        choose(timeSheet ? &SubmitOrderViewController::handleOrderTimeMethod
                         : &SubmitOrderViewController::handleDriverNumberMethod,
               button);
        QCOMPARE(opened, QStringList{QStringLiteral("tel://") + QString(HotlineNumber).remove(QLatin1Char('-'))});
        QCOMPARE(form->sBeginTime(), QStringLiteral("现在"));
        QCOMPARE(form->sDriverCount(), QStringLiteral("1人"));
    }

    void theCallButtonOffersTheHotline()
    {
        signIn();
        showForm();
        // The call button opens a sheet whose first button dials the hotline; tapping it records
        // exactly one URL.
        form->handleCallBtnPress();
        ActionSheet *sheet = UiTestDriver::topActionSheet();
        QVERIFY(sheet);
        QCOMPARE(sheet->title(), QStringLiteral("拨打电话"));
        QCOMPARE(sheet->buttonTitleAtIndex(0), QStringLiteral("客服电话:") + HotlineNumber);
        UiTestDriver::tapActionSheetButton(sheet, 0);
        UiTestDriver::settle();
        QCOMPARE(opened.size(), 1);
    }

    void aPickedContactGivesItsLastNumberWithoutDashes()
    {
        QTemporaryDir book;
        QFile f(book.filePath(QStringLiteral("book.vcf")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The first card has a work and a cell number, the second none. The picked value is the
        // last TEL line, 139-5710-2222, with its dashes stripped to 13957102222.
        f.write(
            "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:张伟\r\nTEL;TYPE=WORK:0571-8765-4321\r\nTEL;TYPE=CELL:139-5710-2222\r\n"
            "END:VCARD\r\nBEGIN:VCARD\r\nVERSION:3.0\r\nFN:赵磊\r\nEND:VCARD\r\n");
        f.close();
        // The environment variable points the address book at this temporary folder; it is cleared
        // at the end of the test.
        qputenv("VEROLT_CONTACTS_DIR", book.path().toUtf8());
        signIn();
        showForm();

        // The "通讯录" side of the contact row opens the address book.
        TableView *table = form->sTableView();
        TableViewCell *row = table->cellForRowAtIndexPath(IndexPath::indexPathForRow_inSection(1, 0));
        // The point 285, 22 falls on the address book side of the contact row, not on the text
        // field.
        QVERIFY(UiTestDriver::tap(row, QPointF(285, 22)));
        UiTestDriver::settle();
        auto *picker = qobject_cast<PeoplePickerNavigationController *>(form->presentedViewController());
        QVERIFY(picker);
        ScreenCapture::capture(picker, QStringLiteral("order-form-contacts"));
        // The people order is not assumed, so the first card's row is found by its name.
        const int zhang = picker->people().at(0).name == QStringLiteral("张伟") ? 0 : 1;
        QVERIFY(UiTestDriver::tapRow(picker->peopleTable(), IndexPath::indexPathForRow_inSection(zhang, 0)));
        UiTestDriver::settle();
        QVERIFY(!form->presentedViewController());
        QCOMPARE(form->sContactField()->text(), QStringLiteral("13957102222"));

        // Someone without numbers leaves the field as it was.
        UiTestDriver::tap(table->cellForRowAtIndexPath(IndexPath::indexPathForRow_inSection(1, 0)), QPointF(285, 22));
        UiTestDriver::settle();
        picker = qobject_cast<PeoplePickerNavigationController *>(form->presentedViewController());
        QVERIFY(picker);
        // Picking the card without numbers closes the picker but leaves the earlier number in
        // place.
        QVERIFY(UiTestDriver::tapRow(picker->peopleTable(), IndexPath::indexPathForRow_inSection(1 - zhang, 0)));
        UiTestDriver::settle();
        QCOMPARE(form->sContactField()->text(), QStringLiteral("13957102222"));
        qunsetenv("VEROLT_CONTACTS_DIR");
    }

    void theStartAddressRowOpensTheSearch()
    {
        signIn();
        showForm();
        // Tapping the address row pushes the search as a start-address search, with the form as
        // its delegate and the tab bar hidden.
        QVERIFY(UiTestDriver::tapRow(form->sTableView(), IndexPath::indexPathForRow_inSection(0, 0)));
        UiTestDriver::settle();
        auto *search = qobject_cast<AddressViewController *>(form->navigationController()->topViewController());
        QVERIFY(search);
        QVERIFY(search->isStartAddress());
        QCOMPARE(search->aDelegate(), static_cast<ChoseAddressProtocol *>(form.data()));
        QVERIFY(search->hidesBottomBarWhenPushed());

        // A place chosen there comes back as the start address, with its coordinates.
        search->searchBarTextDidBeginEditing(search->aSearchBar());
        // Feeds one search result straight to the search, as if the map search had returned it;
        // tapping that row pops back to the form with the place.
        search->onGetPoiResult(
            nullptr,
            {PoiInfo{QStringLiteral("延安路1号"), QStringLiteral("延安路"), CLLocationCoordinate2D{30.262, 120.1655}}},
            0);
        QVERIFY(UiTestDriver::tapRow(search->aTableView(), IndexPath::indexPathForRow_inSection(0, 0)));
        UiTestDriver::settle();
        QCOMPARE(form->navigationController()->topViewController(), form.data());
        QCOMPARE(rowLabel(form->sTableView(), 0, 501)->text(), QStringLiteral("延安路1号"));
        QVERIFY(submitAndConfirm());
        // The point 30.262 from the result is printed as a float as 30.261999.
        QCOMPARE(QString::fromLatin1(standIn->queries(QStringLiteral("submitOrder.do")).last()),
                 expectedQuery(QStringLiteral("0"), 1, kTel, QStringLiteral("30.261999"), QStringLiteral("120.165497"),
                               QStringLiteral("延安路1号")));
    }
};

VEROLT_UI_TEST_MAIN(TestSubmitOrderViewController)
#include "tst_SubmitOrderViewController.moc"
