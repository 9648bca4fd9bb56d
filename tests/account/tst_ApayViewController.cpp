// The recharge form: the panel while signed out, the form built once, the check mark
// beside the chosen amount, the room made for the keyboard and given back, and the
// pay button that only closes the keyboard.
#include "ScreenCapture.h"
#include "TestWorld.h"
#include "UiTestDriver.h"
#include "account/ApayViewController.h"
#include "config/FlatUI.h"
#include "config/Settings.h"
#include "core/LogCapture.h"
#include "net/DriverAPI.h"
#include "net/RunTimeShare.h"
#include "platform/foundation/Clock.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/dialogs/ProgressHUD.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/navigation/NavigationItem.h"
#include "platform/ui/navigation/Window.h"

#include <QtTest>

using TestFixtures::kTel;

namespace {

// Takes the section first, the reverse of indexPathForRow_inSection's order, so path(1, 3) is
// section 1, row 3, the custom-amount row.
IndexPath path(int section, int row)
{
    return IndexPath::indexPathForRow_inSection(row, section);
}

} // namespace

// Each test gets a fresh TestWorld and starts signed out; tests that want the form sign in before
// showScreen, while the panel tests show the screen first.
class TestApayViewController : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestWorld> m_world;
    QPointer<NavigationController> m_nav;
    QPointer<ViewController> m_root;
    QPointer<ApayViewController> m_screen;

    void showScreen()
    {
        m_root = new ViewController;
        m_nav = new NavigationController(m_root);
        UiTestDriver::showRoot(m_nav);
        m_screen = new ApayViewController;
        m_screen->setHidesBottomBarWhenPushed(true);
        m_nav->pushViewController_animated(m_screen, true);
        UiTestDriver::settle();
    }

    // Shows another screen over the form and comes back (one more appearance).
    void appearAgain()
    {
        // Pushing and popping a plain screen without animation gives the form one disappearance
        // and one new appearance.
        m_nav->pushViewController_animated(new ViewController, false);
        m_nav->popViewControllerAnimated(false);
        UiTestDriver::settle();
    }

private slots:
    // No sign-in here, unlike the other test classes, so the signed-out panel is the starting
    // state.
    void init() { m_world = std::make_unique<TestWorld>(TestWorld::StandIn); }

    void cleanup() { m_world.reset(); }

    void signedOutShowsThePanel()
    {
        showScreen();
        QCOMPARE(m_screen->navigationItem()->title(), QStringLiteral("未登陆"));
        QVERIFY(m_screen->aLoginView());
        // Signed out, the login panel fills the view's bounds and no table has been built yet.
        QCOMPARE(m_screen->aLoginView()->frame(), m_screen->view()->bounds());
        QVERIFY(!m_screen->aTableView());
    }

    // What the panel does on success builds the form at once; later appearances keep it.
    void signInOnTheScreenBuildsTheFormOnce()
    {
        showScreen();
        QPointer<LoginView> panel = m_screen->aLoginView();
        m_world->signInWithRecord();
        // The success callback is called directly after signing in; the form must be built within
        // that call, without waiting for another appearance.
        m_screen->customLoginInSuccessDelegate();
        QCOMPARE(m_screen->navigationItem()->title(), QStringLiteral("会员充值"));
        QVERIFY(m_screen->aTableView());
        QVERIFY(!m_screen->aLoginView());
        // The panel leaves the screen at once, but its object may be destroyed later, hence
        // QTRY_VERIFY on the QPointer.
        QTRY_VERIFY(panel.isNull());

        QPointer<TableView> table = m_screen->aTableView();
        // Choosing 200 before appearing again shows that the table object and the mark at y 150
        // both survive.
        QVERIFY(UiTestDriver::tapRow(table, path(1, 1)));
        appearAgain();
        QCOMPARE(m_screen->aTableView(), table.data());
        QCOMPARE(m_screen->aImageView()->frame(), QRectF(290, 150, 18, 18));
        QVERIFY(!m_screen->aImageView()->isHidden());
    }

    void formShowsTheAccountAndTheChoices()
    {
        m_world->signInWithRecord();
        showScreen();
        QCOMPARE(m_screen->navigationItem()->title(), QStringLiteral("会员充值"));
        TableView *table = m_screen->aTableView();
        // Three sections: the account, four amount choices, and the payment way.
        QCOMPARE(table->numberOfSections(), 3);
        struct Row
        {
            int section, row;
            QString title, detail;
            bool check;
        };
        // Only the account and payment rows carry a checkmark accessory; the amount rows show none
        // and rely on the separate image view.
        const QList<Row> rows = {
            {0, 0, QStringLiteral("充值账号"), RechargeAccountNumber, true},
            {1, 0, QStringLiteral("100"), QString(), false},
            {1, 1, QStringLiteral("200"), QString(), false},
            {1, 2, QStringLiteral("500"), QString(), false},
            {1, 3, QStringLiteral("自定义"), QString(), false},
            {2, 0, QStringLiteral("充值方式"), QStringLiteral("支付宝"), true},
        };
        for (const Row &r : rows) {
            TableViewCell *cell = table->cellForRowAtIndexPath(path(r.section, r.row));
            QVERIFY(cell);
            QCOMPARE(cell->reuseIdentifier(), QStringLiteral("ApayCell"));
            QCOMPARE(cell->style(), TableViewCellStyle::Value2);
            QCOMPARE(cell->textLabel()->text(), r.title);
            QCOMPARE(cell->detailTextLabel()->text(), r.detail.isNull() ? QString() : r.detail);
            QCOMPARE(cell->accessoryType(),
                     r.check ? TableViewCellAccessoryType::Checkmark : TableViewCellAccessoryType::None);
        }
        // The account row's expected detail comes from RechargeAccountNumber, so this check stops
        // the row comparison from passing on two empty strings.
        QVERIFY(!RechargeAccountNumber.isEmpty());
        TextField *money = m_screen->aMoneyField();
        QVERIFY(money);
        // The money field is a subview of the custom row's cell, not of the table.
        QCOMPARE(money->superview(), static_cast<View *>(table->cellForRowAtIndexPath(path(1, 3))));
        QCOMPARE(money->frame(), QRectF(120, 5, 150, 35));
        QCOMPARE(money->placeholder(), QStringLiteral("请输入充值金额"));
        QCOMPARE(money->keyboardType(), KeyboardType::NumberPad);

        Button *pay = m_screen->payButton();
        QCOMPARE(pay->superview(), static_cast<View *>(table));
        QCOMPARE(pay->frame(), QRectF(10, 356, 300, 40));
        QCOMPARE(pay->backgroundColor(), FlatUI::greenSeaColor());
        // The pay button is a subview of the table, placed inside section 2's footer rect.
        QVERIFY(table->rectForFooterInSection(2).contains(pay->frame()));
        QVERIFY(m_screen->aImageView()->isHidden());
        // Until an amount row is tapped, the mark stays hidden and the gesture that closes the
        // keyboard is off.
        QVERIFY(!m_screen->aTapGesture()->isEnabled());

        // Tapping 500 puts the mark at y 195 to 213 in the table, so the grabbed pixel at 294, 64
        // + 199 lands inside it.
        QVERIFY(UiTestDriver::tapRow(table, path(1, 2)));
        UiTestDriver::settle();
        const QImage shown = ScreenCapture::grab(m_nav);
        QVERIFY(!ScreenCapture::save(shown, QStringLiteral("recharge")).isEmpty());
        // The check mark shows over the row's cell (the form starts at y = 64 in the window).
        QCOMPARE(ScreenCapture::colorAt(shown, QPointF(294, 64 + 199)), FlatUI::greenSeaColor());
    }

    void checkMarkFollowsTheChosenAmount_data()
    {
        QTest::addColumn<int>("section");
        QTest::addColumn<int>("row");
        QTest::addColumn<QRectF>("frame"); // null: not shown
        // Amount rows sit 45 apart: the mark is at y 105 for 100 and 195 for 500, and other tests
        // see 150 for 200 and 240 for the custom row; rows outside section 1 leave it hidden,
        // given as a null rect.
        QTest::newRow("100") << 1 << 0 << QRectF(290, 105, 18, 18);
        QTest::newRow("500") << 1 << 2 << QRectF(290, 195, 18, 18);
        QTest::newRow("the account row") << 0 << 0 << QRectF();
        QTest::newRow("the payment row") << 2 << 0 << QRectF();
    }

    void checkMarkFollowsTheChosenAmount()
    {
        QFETCH(int, section);
        QFETCH(int, row);
        QFETCH(QRectF, frame);
        m_world->signInWithRecord();
        showScreen();
        QVERIFY(UiTestDriver::tapRow(m_screen->aTableView(), path(section, row)));
        QCOMPARE(m_screen->aImageView()->isHidden(), frame.isNull());
        if (!frame.isNull())
            QCOMPARE(m_screen->aImageView()->frame(), frame);
        // After any of these taps no row stays selected and the money field does not take the
        // keyboard; only the custom row does that.
        QVERIFY(!m_screen->aTableView()->indexPathForSelectedRow().isValid());
        QVERIFY(!m_screen->aMoneyField()->isFirstResponder());
    }

    // The room made for the keyboard is given back exactly, also when the form's
    // content size is not the one it had at first.
    void customAmountMakesRoomForTheKeyboard()
    {
        m_world->signInWithRecord();
        showScreen();
        TableView *table = m_screen->aTableView();
        const QSizeF size = table->contentSize();
        QVERIFY(UiTestDriver::tapRow(table, path(1, 3)));
        QVERIFY(m_screen->aMoneyField()->isFirstResponder());
        QCOMPARE(m_screen->aImageView()->frame(), QRectF(290, 240, 18, 18));
        // The custom row raises the keyboard, scrolls the content down by 80 and grows its height
        // by 200 over the size read before the tap.
        QCOMPARE(table->contentOffset(), QPointF(0, 80));
        QCOMPARE(table->contentSize(), QSizeF(320, size.height() + 200));
        QVERIFY(m_screen->aTapGesture()->isEnabled());
        UiTestDriver::settle();
        QVERIFY(!ScreenCapture::capture(m_nav, QStringLiteral("recharge-custom-amount")).isEmpty());

        UiTestDriver::typeText(m_screen->aMoneyField(), QStringLiteral("300"));
        // A tap on the table at 60, 120 goes to the now-enabled gesture, which closes the
        // keyboard.
        QVERIFY(UiTestDriver::tap(table, QPointF(60, 120)));
        QVERIFY(!m_screen->aMoneyField()->isFirstResponder());
        QCOMPARE(table->contentOffset(), QPointF(0, 0));
        // The content size returns exactly to its first value, so the 200 added is taken off again
        // rather than reset to a fixed size.
        QCOMPARE(table->contentSize(), size);
        QVERIFY(!m_screen->aTapGesture()->isEnabled());
        // The mark stays on the custom row after the keyboard closes.
        QCOMPARE(m_screen->aImageView()->frame(), QRectF(290, 240, 18, 18));

        // Built again, the custom row keeps the one field and what was typed in it.
        QPointer<TextField> money = m_screen->aMoneyField();
        table->reloadData();
        QCOMPARE(m_screen->aMoneyField(), money.data());
        QCOMPARE(money->text(), QStringLiteral("300"));
        QCOMPARE(money->superview(), static_cast<View *>(table->cellForRowAtIndexPath(path(1, 3))));
    }

    void payButtonOnlyClosesTheKeyboard_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::newRow("empty") << "";
        QTest::newRow("typed") << "300";
    }

    // With an empty or a typed amount, the pay tap closes the keyboard, keeps the text, writes
    // 前往支付 to the log and sends no request to any endpoint.
    void payButtonOnlyClosesTheKeyboard()
    {
        QFETCH(QString, amount);
        m_world->signInWithRecord();
        showScreen();
        LogCapture log;
        QVERIFY(UiTestDriver::tapRow(m_screen->aTableView(), path(1, 3)));
        if (!amount.isEmpty())
            UiTestDriver::typeText(m_screen->aMoneyField(), amount);
        QVERIFY(UiTestDriver::tap(m_screen->payButton()));
        QVERIFY(!m_screen->aMoneyField()->isFirstResponder());
        QCOMPARE(m_screen->aMoneyField()->text(), amount);
        QVERIFY(log.lines().contains(QStringLiteral("前往支付")));
        UiTestDriver::waitForMainQueue();
        QVERIFY(m_world->standIn().requests().isEmpty());
    }
};

VEROLT_UI_TEST_MAIN(TestApayViewController)
#include "tst_ApayViewController.moc"
