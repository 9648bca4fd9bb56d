// The sex chooser: the current sex checked, and a tap handing the row's text over.
#include "ScreenCapture.h"
#include "TestWorld.h"
#include "UiTestDriver.h"
#include "account/SexViewController.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/navigation/BarButtonItem.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/navigation/NavigationItem.h"
#include "platform/ui/navigation/Window.h"

#include <QtTest>

namespace {

// Records each sex string the chooser hands to its delegate, in call order, so a test can compare
// the whole list and tell one call from several. init empties it because the fixture keeps one
// recorder across all test functions.
struct SexRecorder : SelectSexProtocol
{
    QStringList choices;
    void customSelectSex(const QString &sex) override { choices << sex; }
};

// Builds the index path for row r of section 0, the single section the chooser's table is checked
// to have.
IndexPath row(int r)
{
    return IndexPath::indexPathForRow_inSection(r, 0);
}

} // namespace

class TestSexViewController : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestWorld> m_world;
    SexRecorder m_recorder;
    QPointer<NavigationController> m_nav;
    QPointer<ViewController> m_root;
    QPointer<SexViewController> m_screen;

    // Puts a plain root into a shown navigation controller and pushes the chooser over it. The
    // current sex and the recorder are set before the push, so the table is built from them.
    // settle lets the push animation finish before any cell is read. m_root is kept so a test can
    // check that the chooser popped back to it.
    void showScreen(const QString &sex)
    {
        m_root = new ViewController;
        m_nav = new NavigationController(m_root);
        UiTestDriver::showRoot(m_nav);
        m_screen = new SexViewController;
        m_screen->setSSex(sex);
        m_screen->setSDelegate(&m_recorder);
        m_nav->pushViewController_animated(m_screen, true);
        UiTestDriver::settle();
    }

private slots:
    void init()
    {
        m_world = std::make_unique<TestWorld>(TestWorld::NoServer);
        m_recorder.choices.clear();
    }

    void cleanup() { m_world.reset(); }

    void checkMarkFollowsTheCurrentSex_data()
    {
        QTest::addColumn<QString>("sex");
        QTest::addColumn<int>("checkedRow"); // -1: none
        QTest::newRow("男") << "男" << 0;
        QTest::newRow("女") << "女" << 1;
        // Only the two exact row texts earn a checkmark. An empty string, a null QString and the
        // text "1" all leave both rows unchecked, so no other value is mapped onto a row here.
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("none") << QString() << -1;
        QTest::newRow("another text") << "1" << -1;
    }

    void checkMarkFollowsTheCurrentSex()
    {
        QFETCH(QString, sex);
        QFETCH(int, checkedRow);
        showScreen(sex);
        QCOMPARE(m_screen->navigationItem()->title(), QStringLiteral("性别"));
        TableView *table = m_screen->sTableView();
        QCOMPARE(table->style(), TableViewStyle::Grouped);
        QCOMPARE(table->numberOfRowsInSection(0), 2);
        const QStringList texts = {QStringLiteral("男"), QStringLiteral("女")};
        // Each of the two rows is checked for the same reuse identifier and Value1 style, and for
        // its own text. It must show a checkmark only when its index equals checkedRow; with -1 no
        // index matches, so both rows must show no accessory.
        for (int r = 0; r < 2; ++r) {
            TableViewCell *cell = table->cellForRowAtIndexPath(row(r));
            QCOMPARE(cell->reuseIdentifier(), QStringLiteral("MoreUserSexCell"));
            QCOMPARE(cell->style(), TableViewCellStyle::Value1);
            QCOMPARE(cell->textLabel()->text(), texts.at(r));
            QCOMPARE(cell->accessoryType(),
                     r == checkedRow ? TableViewCellAccessoryType::Checkmark : TableViewCellAccessoryType::None);
        }
        // One screenshot is saved, from the data row whose first row is checked, rather than one
        // per data row.
        if (checkedRow == 0)
            QVERIFY(!ScreenCapture::capture(m_nav, QStringLiteral("sex-screen")).isEmpty());
    }

    // Also the sex already chosen is handed over again.
    void tapHandsTheChoiceOverAndLeaves_data()
    {
        QTest::addColumn<int>("tapped");
        QTest::addColumn<QString>("handed");
        // The screen is always opened on 男, so this row taps the sex already chosen and still
        // expects it to be handed over.
        QTest::newRow("男, the current one") << 0 << "男";
        QTest::newRow("女") << 1 << "女";
    }

    void tapHandsTheChoiceOverAndLeaves()
    {
        QFETCH(int, tapped);
        QFETCH(QString, handed);
        showScreen(QStringLiteral("男"));
        QVERIFY(UiTestDriver::tapRow(m_screen->sTableView(), row(tapped)));
        // Comparing against a one-element list proves the delegate ran exactly once, with the
        // tapped row's text.
        QCOMPARE(m_recorder.choices, QStringList{handed});
        // The chooser pops itself after the tap; settling lets that animation end before the top
        // controller is read.
        UiTestDriver::settle();
        QCOMPARE(m_nav->topViewController(), m_root.data());
    }

    void backHandsNothingOver()
    {
        showScreen(QStringLiteral("女"));
        // The left bar button of the chooser's navigation item is the way back. It must pop the
        // screen without calling the delegate, leaving the recorder empty.
        QVERIFY(UiTestDriver::tapBarButtonItem(m_screen->navigationItem()->leftBarButtonItem()));
        UiTestDriver::settle();
        QCOMPARE(m_nav->topViewController(), m_root.data());
        QVERIFY(m_recorder.choices.isEmpty());
    }
};

VEROLT_UI_TEST_MAIN(TestSexViewController)
#include "tst_SexViewController.moc"
