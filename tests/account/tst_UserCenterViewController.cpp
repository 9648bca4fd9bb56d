// The user centre against the stand-in order server: the panel while signed out, the
// table after sign-in, the missing details fetched, name and sex changed on the server
// and in the record, the edit screens behind the rows, and sign-out.
#include "AccountQueries.h"
#include "QRCodeScan.h"
#include "ScreenCapture.h"
#include "TestWorld.h"
#include "UiTestDriver.h"
#include "account/AmountViewController.h"
#include "account/CodeViewController.h"
#include "account/NameViewController.h"
#include "account/PasswordViewController.h"
#include "account/SexViewController.h"
#include "account/UserCenterViewController.h"
#include "config/Settings.h"
#include "core/LogCapture.h"
#include "net/DriverAPI.h"
#include "net/RunTimeShare.h"
#include "ordering/AddressViewController.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/dialogs/ProgressHUD.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/navigation/NavigationItem.h"
#include "platform/ui/navigation/Window.h"
#include "ui/QRCodeImage.h"

#include <QRegularExpression>
#include <QUrlQuery>
#include <QtTest>

#include <thread>

using TestFixtures::kTel;

namespace {

// Takes section first, the order the tests read in, and passes the two to
// indexPathForRow_inSection in its row-first order; path(2, 0) is row 0 of section 2.
IndexPath path(int section, int row)
{
    return IndexPath::indexPathForRow_inSection(row, section);
}

} // namespace

class TestUserCenterViewController : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestWorld> m_world;
    // Points at the log capture that m_world hands out in init, so it is valid only between init
    // and cleanup.
    LogCapture *m_log = nullptr;
    QPointer<NavigationController> m_nav;
    QPointer<ViewController> m_root;
    // These QPointer fields turn null when their controller is deleted, which lets
    // signOutEmptiesRecordAndLiveSession wait for the popped centre to go away.
    QPointer<UserCenterViewController> m_centre;

    // The More tab's stack with the user centre pushed on it.
    void showCentre()
    {
        m_root = new ViewController;
        m_nav = new NavigationController(m_root);
        UiTestDriver::showRoot(m_nav);
        m_centre = new UserCenterViewController;
        m_centre->setHidesBottomBarWhenPushed(true);
        m_nav->pushViewController_animated(m_centre, true);
        UiTestDriver::settle();
    }

    TableViewCell *cell(int section, int row) const
    {
        return m_centre->uTableView()->cellForRowAtIndexPath(path(section, row));
    }

    QString valueShown(int section, int row) const
    {
        TableViewCell *c = cell(section, row);
        // Tag 1004 marks the value label inside the cell. A missing cell yields the text <no
        // cell>, so a comparison fails with a readable value instead of dereferencing null.
        return c ? static_cast<Label *>(c->viewWithTag(1004))->text() : QStringLiteral("<no cell>");
    }

    ViewController *top() const { return m_nav->topViewController(); }

    // Reads the shared record from DriverAPI on every call, so it reflects updates made after the
    // centre loaded. The tests dereference the optional as present both while signed in and after
    // sign-out.
    std::optional<UserInfo> record() const { return DriverAPI::sharedInstance().getUserInfo(); }

    // Lets the answers of the requests counted so far reach the main thread.
    void waitForAnswers(const QString &operation, int count = 1)
    {
        // First waits until the server has received count requests of the operation. The short
        // qWait then gives the replies time to be delivered, and draining the main queue last runs
        // what the centre posted there, so the checks that follow see the processed answer.
        QVERIFY(m_world->standIn().waitForRequests(operation, count));
        QTest::qWait(20);
        UiTestDriver::waitForMainQueue();
    }

private slots:
    void init()
    {
        // Each test gets a fresh world whose server records every request, so counts and query
        // strings start from zero.
        m_world = std::make_unique<TestWorld>(TestWorld::StandIn);
        m_log = &m_world->captureLog();
        // Checked here so that a test fails at once when the world could not start its server,
        // rather than timing out later in a wait.
        QVERIFY(m_world->isReady());
    }

    void cleanup() { m_world.reset(); }

    void signedOutShowsThePanel()
    {
        showCentre();
        // Signed out, the title is 未登录 and the login panel covers the whole view, with no table
        // behind it.
        QCOMPARE(m_centre->navigationItem()->title(), QStringLiteral("未登录"));
        QVERIFY(m_centre->uLoginView());
        QCOMPARE(m_centre->uLoginView()->frame(), m_centre->view()->bounds());
        QVERIFY(!m_centre->uTableView());
        QVERIFY(!ScreenCapture::capture(m_nav, QStringLiteral("user-centre-signed-out")).isEmpty());
        // Draining the main queue first gives any request the centre might queue a chance to go
        // out, so the empty list means none was sent.
        UiTestDriver::waitForMainQueue();
        QVERIFY(m_world->standIn().requests().isEmpty());
    }

    // The whole road on a fresh stand-in customer: the panel, the SMS code, the table,
    // the details the sign-in lacked, and the payment QR code a driver scans.
    void signInOnThePanelShowsTheTableAndTheCode()
    {
        showCentre();
        LoginView *panel = m_centre->uLoginView();
        // With the phone typed, tapping the code button sends captcha.do. The SMS code is then
        // read from the server's state for kTel, so the login is made with the code the server
        // issued.
        UiTestDriver::typeText(panel->lPhoneField(), kTel);
        QVERIFY(UiTestDriver::tap(panel->lCodeBtn()));
        waitForAnswers(QStringLiteral("captcha.do"));
        UiTestDriver::typeText(panel->lCodeField(), m_world->standIn().smsCode(kTel));
        QVERIFY(UiTestDriver::tap(panel->loginBtn()));
        // The table and the new title appear only after the sign-in answer, hence the polling QTRY
        // checks; the panel is deleted later still.
        QTRY_VERIFY(m_centre->uTableView());
        QCOMPARE(m_centre->navigationItem()->title(), QStringLiteral("个人中心"));
        QTRY_VERIFY(!m_centre->uLoginView());

        // A new customer has no name yet: the centre asks and stores the answer.
        waitForAnswers(QStringLiteral("clientInfo.do"));
        // Row (0,1) is polled because it fills only after the clientInfo.do answer. For this fresh
        // number the record ends with an empty name and 男; row (0,0) shows the empty name and row
        // (2,0) the phone number.
        QTRY_COMPARE(valueShown(0, 1), QStringLiteral("男"));
        QCOMPARE(valueShown(0, 0), QStringLiteral(""));
        QCOMPARE(valueShown(2, 0), kTel);
        QCOMPARE(record()->uName(), QStringLiteral(""));
        QCOMPARE(record()->uSex(), QStringLiteral("男"));
        // The payment code image reaches the record after the details, so it is polled for
        // separately.
        QTRY_VERIFY(!record()->uCodeImg().isNull());
        UiTestDriver::settle(2); // the picture after the progress message has gone
        QVERIFY(!ScreenCapture::capture(m_nav, QStringLiteral("user-centre")).isEmpty());

        QVERIFY(UiTestDriver::tapRow(m_centre->uTableView(), path(1, 0)));
        UiTestDriver::settle();
        // Row (1,0) pushes the payment code screen, which hides the tab bar.
        auto *code = qobject_cast<CodeViewController *>(top());
        QVERIFY(code);
        QVERIFY(code->hidesBottomBarWhenPushed());
        QVERIFY(!ScreenCapture::capture(m_nav, QStringLiteral("payment-code")).isEmpty());
        // The QR code is scanned back from the pixels on screen. It must be VRLT, then the phone
        // number, then eight digits, and it must equal what the record's own image scans to, so
        // the screen shows the record's code.
        const QString shown = QRCodeScan::text(ScreenCapture::grab(code->codeImageView()));
        QVERIFY2(QRegularExpression(QStringLiteral("^VRLT%1\\d{8}$").arg(kTel)).match(shown).hasMatch(),
                 qPrintable(shown));
        QCOMPARE(shown, QRCodeScan::text(record()->uCodeImg()));
    }

    void detailsAreAskedOnlyWhenMissing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("sex");
        QTest::addColumn<bool>("asks");
        QTest::addColumn<QString>("nameShown");
        QTest::addColumn<QString>("sexShown");
        // Empty strings count as known details, so no request is sent and the empty texts are
        // shown.
        QTest::newRow("empty texts count as present") << ""
                                                      << "" << false << ""
                                                      << "";
        QTest::newRow("both present") << "张三"
                                      << "女" << false << "张三"
                                      << "女";
        // A sex of 1 or 0 from the sign-in is shown as 男 or 女 without asking the server.
        QTest::newRow("sex 1 from the sign-in") << "张三"
                                                << "1" << false << "张三"
                                                << "男";
        QTest::newRow("sex 0 from the sign-in") << "张三"
                                                << "0" << false << "张三"
                                                << "女";
        // With a null name or a null sex the centre asks clientInfo.do, and the answer overwrites
        // both fields. In the no name row, the 男 given at sign-in still ends as the server's 女.
        QTest::newRow("no name") << QString() << "男" << true << "李四"
                                 << "女";
        QTest::newRow("no sex") << "张三" << QString() << true << "李四"
                                << "女";
    }

    void detailsAreAskedOnlyWhenMissing()
    {
        QFETCH(QString, name);
        QFETCH(QString, sex);
        QFETCH(bool, asks);
        QFETCH(QString, nameShown);
        QFETCH(QString, sexShown);
        // The local record gets the row's name and sex, while the server holds a different
        // profile, 李四 and 女. The shown values therefore tell whether they came from the server.
        const UserInfo signedIn = m_world->signInWithRecord(kTel, name, sex);
        m_world->standIn().state().setProfile(kTel, QStringLiteral("李四"), QStringLiteral("女"));
        showCentre();
        QVERIFY(m_centre->uTableView());
        QVERIFY(!m_centre->uLoginView());
        QCOMPARE(m_centre->navigationItem()->title(), QStringLiteral("个人中心"));
        if (asks) {
            waitForAnswers(QStringLiteral("clientInfo.do"));
            // The request carries ver, clientTel, agentID and protocol in this order, with the
            // protocol the sign-in stored.
            QCOMPARE(AccountQueries::sent(m_world->standIn(), QStringLiteral("clientInfo.do"), 0),
                     QStringLiteral("ver=3.150000&clientTel=%1&agentID=%2&protocol=%3")
                         .arg(kTel, AgentID, signedIn.uProtocol()));
        } else {
            // No request is expected, so draining the main queue is enough for the centre to
            // finish filling its rows.
            UiTestDriver::waitForMainQueue();
        }
        QTRY_COMPARE(valueShown(0, 0), nameShown);
        QCOMPARE(valueShown(0, 1), sexShown);
        // Exactly one request when asking and none otherwise, so a second fetch would also fail
        // the test.
        QCOMPARE(m_world->standIn().requests(QStringLiteral("clientInfo.do")).size(), asks ? 1 : 0);
        QCOMPARE(record()->uName(), nameShown);
        QCOMPARE(record()->uSex(), sexShown);
        // Updating name and sex leaves the client id and protocol of the sign-in untouched.
        QCOMPARE(record()->uClientId(), signedIn.uClientId());
        QCOMPARE(record()->uProtocol(), signedIn.uProtocol());
    }

    void clientInfoFailureChangesNothing_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // Each reply arrives with HTTP 200, so the failure lies in the body: a result of 1, a body
        // that is not JSON, or a JSON array instead of an object.
        QTest::newRow("result 1") << 200 << QByteArray(R"({"result":1,"name":"X","sex":0,"clientID":"C9"})");
        QTest::newRow("not json") << 200 << QByteArray("<html></html>");
        QTest::newRow("an array") << 200 << QByteArray(R"([{"result":0,"name":"X"}])");
    }

    void clientInfoFailureChangesNothing()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        // The null name makes the centre ask clientInfo.do, which then gets the row's reply.
        m_world->signInWithRecord(kTel, QString(), QStringLiteral("男"));
        m_world->standIn().setReply(QStringLiteral("clientInfo.do"), status, body);
        showCentre();
        waitForAnswers(QStringLiteral("clientInfo.do"));
        QCOMPARE(valueShown(0, 0), QStringLiteral(""));
        QCOMPARE(valueShown(0, 1), QStringLiteral("男"));
        // The name must still be null, not empty, which shows that no part of the failed answer
        // reached the record. The progress HUD must be gone as well.
        QVERIFY(record()->uName().isNull());
        QVERIFY(!ProgressHUD::isVisible());
    }

    void rowsShowTheRecord()
    {
        m_world->signInWithRecord(kTel, QStringLiteral("张三"), QStringLiteral("男"));
        showCentre();
        // One expected row: its position, title text, value text, the number n of its person_n
        // icon, and whether it shows a disclosure indicator.
        struct Row
        {
            int section, row;
            const char16_t *title;
            QString value;
            int icon;
            bool disclosure;
        };
        // Eight rows in three sections. The password row shows the 設置密码 prompt and the account row
        // shows the phone number; the account and card date rows carry no disclosure indicator.
        const QList<Row> rows = {
            {0, 0, u"联系姓名", QStringLiteral("张三"), 0, true},
            {0, 1, u"性别", QStringLiteral("男"), 1, true},
            {0, 2, u"支付密码", QStringLiteral("设置密码"), 2, true},
            {1, 0, u"支付二维码", QString(), 3, true},
            {1, 1, u"常用地址", QString(), 4, true},
            {2, 0, u"会员账号", kTel, 5, false},
            {2, 1, u"办卡时间", QString(), 6, false},
            {2, 2, u"账户余额", QString(), 7, true},
        };
        TableView *table = m_centre->uTableView();
        QCOMPARE(table->numberOfSections(), 3);
        QCOMPARE(table->frame(), m_centre->view()->bounds());
        for (const Row &r : rows) {
            TableViewCell *c = cell(r.section, r.row);
            QVERIFY(c);
            QCOMPARE(c->reuseIdentifier(), QStringLiteral("MoreUserCell"));
            // Tag 1003 marks the title label and 1002 the icon. Every cell shares the same frames
            // for them: the title at x 45 and the icon at x 15, both 25 high and 10 from the top.
            auto *title = static_cast<Label *>(c->viewWithTag(1003));
            QCOMPARE(title->text(), QString::fromUtf16(r.title));
            QCOMPARE(title->frame(), QRectF(45, 10, 70, 25));
            QCOMPARE(valueShown(r.section, r.row), r.value);
            auto *icon = static_cast<ImageView *>(c->viewWithTag(1002));
            QCOMPARE(icon->frame(), QRectF(15, 10, 25, 25));
            QVERIFY(!icon->image().isNull());
            QCOMPARE(icon->image(), Image::imageNamed(QStringLiteral("person_%1").arg(r.icon)));
            QCOMPARE(c->accessoryType(),
                     r.disclosure ? TableViewCellAccessoryType::DisclosureIndicator : TableViewCellAccessoryType::None);
        }
        // The exit button lies in the last section's footer, on the table.
        QCOMPARE(m_centre->exitButton()->superview(), static_cast<View *>(table));
        QCOMPARE(m_centre->exitButton()->frame(), QRectF(10, 410, 300, 40));
        QVERIFY(table->rectForFooterInSection(2).contains(m_centre->exitButton()->frame()));

        // The account number and card date rows lead nowhere.
        for (const IndexPath &p : {path(2, 0), path(2, 1)}) {
            QVERIFY(UiTestDriver::tapRow(table, p));
            UiTestDriver::settle();
            // After such a tap the centre stays on top and no row remains selected.
            QCOMPARE(top(), m_centre.data());
            QVERIFY(!table->indexPathForSelectedRow().isValid());
        }
    }

    void rowsOpenTheirScreens()
    {
        m_world->signInWithRecord();
        showCentre();
        // The six rows that lead somewhere, each with the class name its pushed screen must report
        // through its meta-object.
        const QList<QPair<IndexPath, QByteArray>> screens = {
            {path(0, 0), "NameViewController"},     {path(0, 1), "SexViewController"},
            {path(0, 2), "PasswordViewController"}, {path(1, 0), "CodeViewController"},
            {path(1, 1), "AddressViewController"},  {path(2, 2), "AmountViewController"},
        };
        for (const auto &[p, className] : screens) {
            QVERIFY(UiTestDriver::tapRow(m_centre->uTableView(), p));
            UiTestDriver::settle();
            QCOMPARE(QByteArray(top()->metaObject()->className()), className);
            // Every screen pushed from the centre hides the tab bar, and the address screen opened
            // here is not in start-address mode.
            QVERIFY(top()->hidesBottomBarWhenPushed());
            if (auto *addresses = qobject_cast<AddressViewController *>(top()))
                QVERIFY(!addresses->isStartAddress());
            // Popping without animation and settling brings the centre back on top before the next
            // row is tapped, so each push starts from the same stack.
            m_nav->popViewControllerAnimated(false);
            UiTestDriver::settle();
            QCOMPARE(top(), m_centre.data());
        }
    }

    void changingTheNameReachesServerAndRecord()
    {
        const UserInfo signedIn = m_world->signInWithRecord();
        showCentre();
        QVERIFY(UiTestDriver::tapRow(m_centre->uTableView(), path(0, 0)));
        UiTestDriver::settle();
        auto *name = qobject_cast<NameViewController *>(top());
        QVERIFY(name);
        // The name screen reports back to the centre itself, through its delegate.
        QCOMPARE(name->nDelegate(), static_cast<MofifyNameProtocol *>(m_centre.data()));
        // The typed name holds a space and an ampersand; pressing return hands it to the centre
        // and pops back.
        UiTestDriver::typeText(name->nNameField(), QStringLiteral("王 五&1"));
        UiTestDriver::pressReturn(name->nNameField());
        UiTestDriver::settle();
        QCOMPARE(top(), m_centre.data());

        waitForAnswers(QStringLiteral("saveNameInfo.do"));
        // The compared query carries the name exactly as typed, space and ampersand included,
        // between clientTel and protocol.
        QCOMPARE(AccountQueries::sent(m_world->standIn(), QStringLiteral("saveNameInfo.do"), 0),
                 QStringLiteral("ver=3.150000&clientTel=%1&name=王 五&1&protocol=%2&agentID=%3")
                     .arg(kTel, signedIn.uProtocol(), AgentID));
        // The row is polled because it changes only after the save answer; the record and the log
        // line hold the same name.
        QTRY_COMPARE(valueShown(0, 0), QStringLiteral("王 五&1"));
        QCOMPARE(record()->uName(), QStringLiteral("王 五&1"));
        QVERIFY(m_log->lines().contains(QStringLiteral("修改联系姓名为:王 五&1")));
    }

    void changingTheSexReachesServerAndRecord()
    {
        const UserInfo signedIn = m_world->signInWithRecord(kTel, QStringLiteral("张三"), QStringLiteral("男"));
        showCentre();
        QVERIFY(UiTestDriver::tapRow(m_centre->uTableView(), path(0, 1)));
        UiTestDriver::settle();
        auto *sex = qobject_cast<SexViewController *>(top());
        QVERIFY(sex);
        // The chooser opens on the record's current sex; tapping its row 1 picks 女.
        QCOMPARE(sex->sSex(), QStringLiteral("男"));
        QVERIFY(UiTestDriver::tapRow(sex->sTableView(), path(0, 1)));
        UiTestDriver::settle();
        QCOMPARE(top(), m_centre.data());

        waitForAnswers(QStringLiteral("saveSexInfo.do"));
        // The saved sex goes out as the row text 女, not as a number.
        QCOMPARE(AccountQueries::sent(m_world->standIn(), QStringLiteral("saveSexInfo.do"), 0),
                 QStringLiteral("ver=3.150000&clientTel=%1&sex=女&protocol=%2&agentID=%3")
                     .arg(kTel, signedIn.uProtocol(), AgentID));
        QTRY_COMPARE(valueShown(0, 1), QStringLiteral("女"));
        QCOMPARE(record()->uSex(), QStringLiteral("女"));
    }

    void failedChangeShowsNothingAndKeepsTheRecord()
    {
        m_world->signInWithRecord(kTel, QStringLiteral("张三"), QStringLiteral("男"));
        // The name save gets a reply holding only result 0, and the sex save gets a reply that is
        // not JSON. Both must leave the record and the rows unchanged.
        m_world->standIn().setReply(QStringLiteral("saveNameInfo.do"), 200, R"({"result":0})");
        m_world->standIn().setFault(QStringLiteral("saveSexInfo.do"), FaultMode::NotJson);
        showCentre();
        // The delegate methods are called directly, without opening the edit screens, and both
        // answers are awaited before checking.
        m_centre->customModifyUserName(QStringLiteral("王五"));
        m_centre->customSelectSex(QStringLiteral("女"));
        waitForAnswers(QStringLiteral("saveNameInfo.do"));
        waitForAnswers(QStringLiteral("saveSexInfo.do"));
        QCOMPARE(record()->uName(), QStringLiteral("张三"));
        QCOMPARE(record()->uSex(), QStringLiteral("男"));
        QCOMPARE(valueShown(0, 0), QStringLiteral("张三"));
        QVERIFY(!ProgressHUD::isVisible());
    }

    // The record may have changed since the screen read it (here the payment QR image
    // came): the name answer changes the name only.
    void changeKeepsWhatTheRecordGainedMeanwhile()
    {
        m_world->signInWithRecord();
        showCentre();
        const QImage code = QRCodeImage::imageWithText(QStringLiteral("VRLT-LATER"));
        // The lambda changes the shared record in place after the centre has read it, so the
        // centre's copy no longer matches the record.
        DriverAPI::sharedInstance().updateUserInfo([&](std::optional<UserInfo> &r) {
            r->setUCodeImg(code);
            return true;
        });
        m_centre->customModifyUserName(QStringLiteral("王五"));
        waitForAnswers(QStringLiteral("saveNameInfo.do"));
        // The name arrives through the answer, while the image set in between must still scan to
        // VRLT-LATER.
        QTRY_COMPARE(record()->uName(), QStringLiteral("王五"));
        QCOMPARE(QRCodeScan::text(record()->uCodeImg()), QStringLiteral("VRLT-LATER"));
    }

    // An answer that comes after the customer signed out must not bring the old
    // account's details back into the record.
    void answerAfterSignOutIsDropped()
    {
        m_world->signInWithRecord();
        // The Slow fault holds the name reply back by 300, so the exit tap is processed before the
        // answer arrives.
        m_world->standIn().setFault(QStringLiteral("saveNameInfo.do"), FaultMode::Slow, 300);
        showCentre();
        m_centre->customModifyUserName(QStringLiteral("王五"));
        QVERIFY(UiTestDriver::tap(m_centre->exitButton()));
        waitForAnswers(QStringLiteral("saveNameInfo.do"));
        // After sign-out, the record's name and phone stay empty even once the late answer has
        // been handled.
        QCOMPARE(record()->uName(), QStringLiteral(""));
        QCOMPARE(record()->uTel(), QStringLiteral(""));
    }

    void signOutEmptiesRecordAndLiveSession()
    {
        UserInfo signedIn = m_world->signInWithRecord();
        // A version and a code image are added so that the test can check sign-out clears those
        // too.
        DriverAPI::sharedInstance().updateUserInfo([](std::optional<UserInfo> &r) {
            r->setUVer(QStringLiteral("3.15"));
            r->setUCodeImg(QRCodeImage::imageWithText(QStringLiteral("VRLT1")));
            return true;
        });
        showCentre();
        UiTestDriver::settle();
        // The sign-in flag is on before the exit tap.
        QVERIFY(UserDefaults::standardUserDefaults().boolForKey(kIsLoginInKey));
        QVERIFY(UiTestDriver::tap(m_centre->exitButton()));
        UiTestDriver::settle();
        QCOMPARE(top(), m_root.data());
        // The centre is popped back to the root and deleted some time later, hence the polling
        // check on the QPointer.
        QTRY_VERIFY(m_centre.isNull());

        // The flag is stored off, so that the next start finds the customer signed out.
        QVERIFY(UserDefaults::standardUserDefaults().hasValueForKey(kIsLoginInKey));
        QVERIFY(!UserDefaults::standardUserDefaults().boolForKey(kIsLoginInKey));
        QVERIFY(!RunTimeShare::sharedInstance().isLoginIn());
        // The record stays present after sign-out. Each of its texts is an empty string rather
        // than null, the image is null and the sign time is invalid.
        const std::optional<UserInfo> r = record();
        QVERIFY(r.has_value());
        for (const QString &text : {r->uName(), r->uClientId(), r->uProtocol(), r->uSex(), r->uTel(), r->uVer()}) {
            QVERIFY(!text.isNull());
            QCOMPARE(text, QStringLiteral(""));
        }
        QVERIFY(r->uCodeImg().isNull());
        QVERIFY(!r->uSignTime().isValid());

        // DriverAPI's session fields are emptied the same way, and its sign time is invalid.
        DriverAPI &api = DriverAPI::sharedInstance();
        QCOMPARE(api.dClientTel(), QStringLiteral(""));
        QCOMPARE(api.dProcotol(), QStringLiteral(""));
        QCOMPARE(api.dClientID(), QStringLiteral(""));
        QCOMPARE(api.dClientName(), QStringLiteral(""));
        QVERIFY(!api.dSignTime().isValid());

        // The next visit finds a signed-out customer and sends nothing under the old token.
        m_world->standIn().clearRequests();
        // A new centre pushed after sign-out shows the signed-out title and the panel.
        m_centre = new UserCenterViewController;
        m_nav->pushViewController_animated(m_centre, true);
        UiTestDriver::settle();
        QCOMPARE(m_centre->navigationItem()->title(), QStringLiteral("未登录"));
        QVERIFY(m_centre->uLoginView());
        QVERIFY(m_log->lines().contains(QStringLiteral("***UserCenterViewController handleExitBtn")));
        // No request sent since clearRequests may carry the old protocol token anywhere in its raw
        // query; a failing request prints its query.
        for (const StandInRequest &request : m_world->standIn().requests())
            QVERIFY2(!request.rawQuery.contains(signedIn.uProtocol().toUtf8()), request.rawQuery.constData());
    }

    // Signed in on another tab while the panel was up: the table replaces the panel.
    void signInElsewhereReplacesThePanel()
    {
        showCentre();
        // The panel is held in a QPointer so its deletion can be checked once the table takes
        // over.
        QPointer<LoginView> panel = m_centre->uLoginView();
        QVERIFY(panel);
        // The sign-in happens outside the centre, without any tap on its panel.
        m_world->signInWithRecord();
        // Pushing and popping another screen makes the centre appear again, and the new sign-in
        // shows from then on.
        m_nav->pushViewController_animated(new ViewController, false);
        m_nav->popViewControllerAnimated(false);
        UiTestDriver::settle();
        QCOMPARE(m_centre->navigationItem()->title(), QStringLiteral("个人中心"));
        QVERIFY(m_centre->uTableView());
        QVERIFY(!m_centre->uLoginView());
        QTRY_VERIFY(panel.isNull());
        // The table shows the name of the signed-in record, 张三.
        QCOMPARE(valueShown(0, 0), QStringLiteral("张三"));
    }

    // The payment QR answer of a sign-in arrives as "downloadCodeImg" on the worker.
    void codeImageNotificationRereadsTheRecord()
    {
        m_world->signInWithRecord();
        showCentre();
        // The record's name is changed behind the centre's back, so a reread can be seen in uInfo
        // and in the row.
        DriverAPI::sharedInstance().updateUserInfo([](std::optional<UserInfo> &r) {
            r->setUName(QStringLiteral("赵六"));
            return true;
        });
        // The notification is posted from another thread, which is joined. Draining the main queue
        // afterwards lets whatever the centre queued there run before the name is checked.
        std::thread poster(
            [] { NotificationCenter::defaultCenter().postNotificationName(kDownloadCodeImgNotification); });
        poster.join();
        UiTestDriver::waitForMainQueue();
        QCOMPARE(m_centre->uInfo().uName(), QStringLiteral("赵六"));
        QCOMPARE(valueShown(0, 0), QStringLiteral("赵六"));
    }
};

VEROLT_UI_TEST_MAIN(TestUserCenterViewController)
#include "tst_UserCenterViewController.moc"
