// The map tab and the sign-in panel walked with the keyboard alone, and read as a
// screen reader reads them: Tab to the list, Return on a driver's row, Tab to booking,
// Return, the sign-in panel, Tab to its sign-in button, Return, Escape back.
#include "MapTab.h"
#include "ScreenCapture.h"
#include "TestWorld.h"
#include "UiTestDriver.h"
#include "net/DriverAPI.h"
#include "ordering/CustomMapView.h"
#include "ordering/DriverCenterViewController.h"
#include "ordering/MapViewController.h"
#include "platform/map/LocationService.h"
#include "platform/map/PositionSource.h"
#include "platform/ui/application/KeyboardNavigation.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/dialogs/AlertView.h"
#include "platform/ui/dialogs/ProgressHUD.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/navigation/NavigationItem.h"
#include "platform/ui/navigation/TabBarController.h"
#include "platform/ui/navigation/Window.h"
#include "ui/LoginView.h"

#include <QAccessible>
#include <QPointer>
#include <QtTest>

namespace {

// Returns the interface Qt's accessibility layer builds for o; the tests read roles, names and
// states through it as a screen reader would.
QAccessibleInterface *accessible(QObject *o)
{
    return QAccessible::queryAccessibleInterface(o);
}

// "role name" of everything shown under iface, depth first.
void readTree(QAccessibleInterface *iface, QStringList &out)
{
    // An invisible node cuts off its whole subtree, so controls under a hidden container never
    // reach out. A null interface ends that branch.
    if (!iface || iface->state().invisible)
        return;
    const QString name = iface->text(QAccessible::Name);
    // Unnamed nodes add no entry, but their children are still walked. A named control inside an
    // unnamed container still appears, at its depth-first place.
    if (!name.isEmpty())
        out << QStringLiteral("%1 %2").arg(int(iface->role())).arg(name);
    for (int i = 0; i < iface->childCount(); ++i)
        readTree(iface->child(i), out);
}

// Builds the same string readTree emits, with the role as its integer value. Expected entries can
// then be compared with the tree's strings one to one.
QString entry(QAccessible::Role role, const QString &name)
{
    return QStringLiteral("%1 %2").arg(int(role)).arg(name);
}

QString focusName()
{
    // With no focused view the result is an empty string, which never matches a name passed to
    // tabToName.
    const KeyboardNavigation::Stop f = KeyboardNavigation::instance()->focus();
    if (!f.view)
        return QString();
    QAccessibleInterface *iface = accessible(f.view);
    // A Stop with part >= 0 names a child of the view's interface, and the name is read from that
    // child. A part below zero means the view itself.
    return (f.part >= 0 ? iface->child(f.part) : iface)->text(QAccessible::Name);
}

void key(Qt::Key k)
{
    // Keys go to the widget that holds Qt focus, or to the test window when none does, so the
    // first Tab of a test still has a target. The settle call after each key runs before the next
    // check reads the focus.
    QWidget *to = QApplication::focusWidget() ? QApplication::focusWidget() : UiTestDriver::window();
    QTest::keyClick(to, k);
    UiTestDriver::settle(1);
}

// Tabs until the focus is on something that pred accepts; false after a full round.
template <typename Pred>
bool tabTo(Pred pred)
{
    // The predicate is checked only after each Tab, never before the first. If the focus already
    // matches, it must go round and come back. After 60 presses the function gives up and returns
    // false.
    for (int i = 0; i < 60; ++i) {
        key(Qt::Key_Tab);
        if (pred())
            return true;
    }
    return false;
}

bool tabToName(const QString &name)
{
    return tabTo([&] { return focusName() == name; });
}

} // namespace

class TestKeyboardWalk : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestWorld> m_world;
    // m_source is handed to FedPositions in init before MapTab::locate reads it.
    std::unique_ptr<MapTab::FedPositions> m_positions;
    QPointer<FakePositionSource> m_source;
    // QPointer members become null if their controller is destroyed, so later comparisons through
    // .data() never touch a freed object.
    QPointer<TabBarController> m_tabs;
    QPointer<NavigationController> m_mapNav;
    QPointer<MapViewController> m_map;

private slots:
    void init()
    {
        m_world = std::make_unique<TestWorld>(TestWorld::StandIn);
        QVERIFY(m_world->isReady());
        m_positions = std::make_unique<MapTab::FedPositions>(m_source);
        const MapTab::Shown shown = MapTab::show();
        m_tabs = shown.tabs;
        m_mapNav = shown.nav;
        m_map = shown.map;
        QVERIFY(MapTab::locate(m_source, m_world->standIn(), m_map));
    }

    void cleanup()
    {
        m_world.reset();
        m_positions.reset();
    }

    void mapTabReadsAsItShows()
    {
        QStringList tree;
        readTree(accessible(UiTestDriver::window()), tree);
        for (const QString &expected :
             {entry(QAccessible::PageTab, QStringLiteral("地图")), entry(QAccessible::PageTab, QStringLiteral("列表")),
              entry(QAccessible::Button, QStringLiteral("呼叫客服")),
              entry(QAccessible::PageTab, QStringLiteral("地图"))})
            QVERIFY2(tree.contains(expected),
                     qPrintable(expected + QStringLiteral(" in ") + tree.join(QLatin1Char('|'))));
        // The navigation bar's title view is read as a page-tab list. Its first child being
        // selected means the map side is showing at start.
        QAccessibleInterface *segment = accessible(m_map->navigationItem()->titleView());
        QCOMPARE(segment->role(), QAccessible::PageTabList);
        QVERIFY(segment->child(0)->state().selected);
    }

    void keyboardAloneReachesTheSignInAndComesBack()
    {
        // The list of drivers, then the first free one's page.
        QVERIFY(tabToName(QStringLiteral("列表")));
        // Return on the "列表" segment switches to the list, so the selected index becomes 1.
        key(Qt::Key_Return);
        QCOMPARE(m_map->segmentedControl()->selectedSegmentIndex(), 1);
        QPointer<DriverCenterViewController> page;
        // Each pass Tabs to the first list item, then presses Tab row more times to reach the
        // row-th item, and opens it. A driver whose booking button is not interactive is busy, so
        // Escape returns to the list. The loop tries at most 10 rows and stops at the first free
        // driver.
        for (int row = 0; row < 10 && !page; ++row) {
            QVERIFY(tabTo([] {
                View *v = KeyboardNavigation::instance()->focus().view;
                return v && accessible(v)->role() == QAccessible::ListItem;
            }));
            for (int i = 0; i < row; ++i)
                key(Qt::Key_Tab);
            key(Qt::Key_Return);
            auto *shown = qobject_cast<DriverCenterViewController *>(m_mapNav->topViewController());
            QVERIFY(shown);
            if (shown->oneKeyButton()->isUserInteractionEnabled())
                page = shown;
            else
                key(Qt::Key_Escape); // a busy driver: back to the list
        }
        QVERIFY(page);

        // The test is signed out, so Return on the booking button brings up the sign-in panel
        // instead of a booking.
        QVERIFY(tabToName(QStringLiteral("一键预约")));
        key(Qt::Key_Return);
        LoginView *panel = page->view()->findChild<LoginView *>();
        QVERIFY(panel && panel->isVisibleOnScreen());

        // The panel as a screen reader hears it.
        QAccessibleInterface *fields = accessible(panel->lPhoneField());
        // The phone field's accessible name is the hint text it shows, and its role is editable
        // text.
        QCOMPARE(fields->role(), QAccessible::EditableText);
        QCOMPARE(fields->text(QAccessible::Name), QStringLiteral("请输入手机号"));
        QStringList tree;
        readTree(accessible(panel), tree);
        // QCOMPARE makes this an exact, ordered match. Any extra named control in the panel, or a
        // change in depth-first order, fails it.
        QCOMPARE(tree, (QStringList{entry(QAccessible::EditableText, QStringLiteral("请输入手机号")),
                                    entry(QAccessible::EditableText, QStringLiteral("请输入验证码")),
                                    entry(QAccessible::Button, QStringLiteral("获取验证码")),
                                    entry(QAccessible::Button, QStringLiteral("登录"))}));

        // Only the panel's controls and the bar are reachable: the page's own lie under it.
        QStringList stops;
        // Every keyboard stop in the window is collected, so a page control still reachable behind
        // the panel would show up in the list.
        for (const KeyboardNavigation::Stop &s : KeyboardNavigation::stops(UiTestDriver::window()))
            stops << accessible(s.view)->text(QAccessible::Name);
        QVERIFY2(!stops.contains(QStringLiteral("一键预约")), qPrintable(stops.join(QLatin1Char('|'))));

        QVERIFY(tabToName(QStringLiteral("登录")));
        ScreenCapture::save(ScreenCapture::grab(UiTestDriver::window()), QStringLiteral("keyboard-sign-in"));
        key(Qt::Key_Return);
        // With no phone number typed, Return on "登录" makes the progress HUD show "号码不完整".
        QCOMPARE(ProgressHUD::currentStatus(), QStringLiteral("号码不完整"));

        // Back as the bar's back item goes: the panel first, then the page.
        QPointer<LoginView> guard(panel);
        key(Qt::Key_Escape);
        QVERIFY(!guard || !guard->isVisibleOnScreen());
        // One Escape closes only the panel: the driver's page is still on top. The second Escape
        // then pops back to the map.
        QCOMPARE(m_mapNav->topViewController(), page.data());
        key(Qt::Key_Escape);
        QCOMPARE(m_mapNav->topViewController(), m_map.data());
    }
};

VEROLT_UI_TEST_MAIN(TestKeyboardWalk)
#include "tst_KeyboardWalk.moc"
