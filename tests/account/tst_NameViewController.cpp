// The contact-name editor: the name goes to the delegate only on the customer's own
// Done with some text; back, or the screen leaving any other way, hands nothing over.
#include "ScreenCapture.h"
#include "TestWorld.h"
#include "UiTestDriver.h"
#include "account/NameViewController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/navigation/BarButtonItem.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/navigation/NavigationItem.h"
#include "platform/ui/navigation/Window.h"

#include <QtTest>

namespace {

// Records each name the screen hands to its delegate, in order; tests compare the whole list, so a
// second call would show up.
struct NameRecorder : MofifyNameProtocol
{
    QStringList names;
    void customModifyUserName(const QString &name) override { names << name; }
};

} // namespace

class TestNameViewController : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestWorld> m_world;
    // The recorder is a member of the test object and outlives every screen; init clears its names
    // because the same object serves every test.
    NameRecorder m_recorder;
    QPointer<NavigationController> m_nav;
    QPointer<ViewController> m_root;
    QPointer<NameViewController> m_screen;

    void showScreen()
    {
        m_root = new ViewController;
        m_nav = new NavigationController(m_root);
        UiTestDriver::showRoot(m_nav);
        m_screen = new NameViewController;
        m_screen->setNDelegate(&m_recorder);
        m_nav->pushViewController_animated(m_screen, true);
        UiTestDriver::settle();
    }

private slots:
    void init()
    {
        // NoServer, since nothing on this screen talks to a server.
        m_world = std::make_unique<TestWorld>(TestWorld::NoServer);
        m_recorder.names.clear();
    }

    void cleanup() { m_world.reset(); }

    void layout()
    {
        showScreen();
        QCOMPARE(m_screen->navigationItem()->title(), QStringLiteral("联系姓名"));
        TextField *field = m_screen->nNameField();
        QCOMPARE(field->frame(), QRectF(10, 80, 300, 40));
        QCOMPARE(field->placeholder(), QStringLiteral("请输入联系姓名"));
        QCOMPARE(field->borderStyle(), TextBorderStyle::RoundedRect);
        QCOMPARE(field->returnKeyType(), ReturnKeyType::Done);
        QCOMPARE(field->clearButtonMode(), TextFieldViewMode::Always);
        QCOMPARE(field->text(), QStringLiteral(""));
        // The field is empty and holds the keyboard as soon as the screen is shown.
        QVERIFY(field->isFirstResponder());
        QVERIFY(m_screen->navigationItem()->leftBarButtonItem());
        QVERIFY(!ScreenCapture::capture(m_nav, QStringLiteral("name-screen")).isEmpty());
    }

    // Whatever was typed goes over as typed: blanks are a name too, and none is trimmed.
    void doneHandsTheNameOverAndLeaves_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("a name") << QStringLiteral("王五");
        QTest::newRow("blanks only") << QStringLiteral("   ");
        QTest::newRow("blanks around and inside") << QStringLiteral(" 王 五 ");
    }

    void doneHandsTheNameOverAndLeaves()
    {
        QFETCH(QString, typed);
        showScreen();
        UiTestDriver::typeText(m_screen->nNameField(), typed);
        QCOMPARE(m_screen->nNameField()->text(), typed);
        // Return on a non-empty field hands the text over once and then pops back to the root.
        UiTestDriver::pressReturn(m_screen->nNameField());
        QCOMPARE(m_recorder.names, QStringList{typed});
        UiTestDriver::settle();
        QCOMPARE(m_nav->topViewController(), m_root.data());
    }

    void doneOnAnEmptyFieldDoesNothing()
    {
        showScreen();
        // Return with no text hands nothing over, keeps the keyboard up and keeps the screen on
        // top.
        UiTestDriver::pressReturn(m_screen->nNameField());
        UiTestDriver::settle();
        QVERIFY(m_recorder.names.isEmpty());
        QVERIFY(m_screen->nNameField()->isFirstResponder());
        QCOMPARE(m_nav->topViewController(), m_screen.data());
    }

    void leavingWithoutDoneHandsNothingOver_data()
    {
        QTest::addColumn<bool>("byBackButton");
        QTest::newRow("back button") << true;
        QTest::newRow("stack popped to its root (tab tapped again)") << false;
    }

    void leavingWithoutDoneHandsNothingOver()
    {
        QFETCH(bool, byBackButton);
        showScreen();
        UiTestDriver::typeText(m_screen->nNameField(), QStringLiteral("王五"));
        // Either way the screen pops to the root without a Done, and the recorder must stay empty
        // even though a name was typed.
        if (byBackButton)
            QVERIFY(UiTestDriver::tapBarButtonItem(m_screen->navigationItem()->leftBarButtonItem()));
        else
            m_nav->popToRootViewControllerAnimated(true);
        UiTestDriver::settle();
        QCOMPARE(m_nav->topViewController(), m_root.data());
        QVERIFY(m_recorder.names.isEmpty());
    }
};

VEROLT_UI_TEST_MAIN(TestNameViewController)
#include "tst_NameViewController.moc"
