// Screens and their containers behave as on the phone: views load on first need, the
// appearance calls come in the phone's order, and the tab bar's delegate hears taps only.
#include "UiTestDriver.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/SystemLog.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/core/Animations.h"
#include "platform/ui/core/Screen.h"
#include "platform/ui/navigation/BarButtonItem.h"
#include "platform/ui/navigation/NavigationBar.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/navigation/NavigationItem.h"
#include "platform/ui/navigation/TabBar.h"
#include "platform/ui/navigation/TabBarController.h"
#include "platform/ui/navigation/TabBarItem.h"
#include "platform/ui/navigation/Window.h"

#include <QtTest>

namespace {
// Shared log of appearance calls from every Screen_, in the order they arrive; init empties it,
// and tests clear it again right before the step whose order they check.
QStringList journal;

// Each lifecycle call is logged as "name:event", so a test can compare the exact sequence against
// a literal list.
class Screen_ : public ViewController
{
public:
    // The name is also the title, which the navigation bar shows and which findLabel looks for
    // when checking which screen's title is on the bar.
    explicit Screen_(const QString &name) : m_name(name) { setTitle(name); }
    void viewDidLoad() override { journal << m_name + ":didLoad"; }
    void viewWillAppear(bool) override { journal << m_name + ":willAppear"; }
    void viewDidAppear(bool) override { journal << m_name + ":didAppear"; }
    void viewWillDisappear(bool) override { journal << m_name + ":willDisappear"; }
    void viewDidDisappear(bool) override { journal << m_name + ":didDisappear"; }
    void didMoveToParentViewController(ViewController *parent) override
    {
        // Only a move to no parent is logged, as "leftStack"; joining a stack adds no entry, so
        // the expected journals never list one.
        if (!parent)
            journal << m_name + ":leftStack";
    }
    QString m_name;
};

// Logs each delegate call as "should:" or "did:" plus the controller's object name; stack() puts
// the name on the navigation controller, so a tab is heard by its stack's name.
class TabDelegate : public TabBarControllerDelegate
{
public:
    bool tabBarController_shouldSelectViewController(TabBarController *, ViewController *vc) override
    {
        heard << "should:" + vc->objectName();
        // When allow is false the selection is refused; the test then expects no "did:" entry and
        // an unchanged selected index.
        return allow;
    }
    void tabBarController_didSelectViewController(TabBarController *, ViewController *vc) override
    {
        heard << "did:" + vc->objectName();
    }
    QStringList heard;
    bool allow = true;
};

// Wraps a new Screen_ in a navigation controller of the same object name; when root is given it
// receives the root screen so the test can inspect its view and journal entries.
NavigationController *stack(const QString &name, Screen_ **root = nullptr)
{
    auto *r = new Screen_(name);
    auto *nav = new NavigationController(r);
    nav->setObjectName(name);
    if (root)
        *root = r;
    return nav;
}
} // namespace

class TestViewController : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        journal.clear();
        // The virtual clock lets settle() run animations to their end without real waiting;
        // animations stay on so pushes, pops and presentations take time and their did-calls
        // arrive only after settling.
        Clock::useVirtualTime();
        Animations::setAnimationsEnabled(true);
    }
    void cleanup()
    {
        // Deleting the key window and then flushing deferred deletions clears what the test showed
        // before the next test starts; the real clock is restored last.
        delete Window::keyWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Clock::useRealTime();
    }

    void windowIsThePhoneScreen()
    {
        auto *w = new Window();
        w->makeKeyAndVisible();
        QCOMPARE(w->windowTitle(), QStringLiteral("Verolt"));
        QCOMPARE(w->size(), QSize(320, 568));
        // Equal minimum and maximum sizes keep the window at 320 x 568.
        QCOMPARE(w->minimumSize(), w->maximumSize()); // fixed size
    }

    void viewLoadsOnlyWhenShownAndAppearsInOrder()
    {
        Screen_ *mapRoot = nullptr;
        auto *tabs = new TabBarController();
        NavigationController *map = stack("map", &mapRoot);
        Screen_ *ordersRoot = nullptr;
        NavigationController *orders = stack("orders", &ordersRoot);
        tabs->setViewControllers({map, orders});
        // A screen pushed before the window shows covers the root: the root never loads.
        auto *guide = new Screen_("guide");
        guide->setHidesBottomBarWhenPushed(true);
        // Pushed before anything is shown, so no view exists yet for either screen.
        map->pushViewController_animated(guide, true);
        QVERIFY(!mapRoot->isViewLoaded());
        QVERIFY(!guide->isViewLoaded());

        UiTestDriver::showRoot(tabs);
        // Showing the tabs loads only the top screen of the selected stack; the covered root and
        // the unselected tab stay unloaded.
        QCOMPARE(journal, QStringList({"guide:didLoad", "guide:willAppear", "guide:didAppear"}));
        QVERIFY(!mapRoot->isViewLoaded());
        QVERIFY(!ordersRoot->isViewLoaded());
        // guide asks to hide the bottom bar, so the tab bar is hidden while it is on top.
        QVERIFY(tabs->isTabBarHidden());

        journal.clear();
        // The root loads only now, just before it is uncovered, so its didLoad precedes every
        // appearance call of the pop.
        map->popViewControllerAnimated(true);
        // will-appear comes before the slide, did-appear after it (on the virtual clock).
        QCOMPARE(journal, QStringList({"map:didLoad", "guide:willDisappear", "map:willAppear"}));
        UiTestDriver::settle(0.5);
        QCOMPARE(journal, QStringList({"map:didLoad", "guide:willDisappear", "map:willAppear", "guide:didDisappear",
                                       "map:didAppear", "guide:leftStack"}));
        QVERIFY(!tabs->isTabBarHidden());

        journal.clear();
        // A tab switch runs with no settle: every call is already in the journal, with the old
        // tab's willDisappear first and the new tab loading before it appears.
        tabs->setSelectedIndex(1);
        QCOMPARE(journal, QStringList({"map:willDisappear", "orders:didLoad", "orders:willAppear", "map:didDisappear",
                                       "orders:didAppear"}));
    }

    void pushPlacesTheViewUnderOrBelowTheBars_data()
    {
        QTest::addColumn<bool>("extended");
        QTest::addColumn<QRectF>("frame");
        QTest::newRow("under the bars (iOS 7 default)") << true << QRectF(0, 0, 320, 568);
        // Between the bars the view keeps 64 points at the top and 49 at the bottom free, so its
        // height is 568 - 113 = 455.
        QTest::newRow("between the bars") << false << QRectF(0, 64, 320, 568 - 64 - 49);
    }
    void pushPlacesTheViewUnderOrBelowTheBars()
    {
        QFETCH(bool, extended);
        QFETCH(QRectF, frame);
        auto *tabs = new TabBarController();
        Screen_ *root = nullptr;
        NavigationController *nav = stack("root", &root);
        if (!extended)
            root->setEdgesForExtendedLayout(RectEdge::None);
        tabs->setViewControllers({nav});
        UiTestDriver::showRoot(tabs);
        QCOMPARE(root->view()->frame(), frame);
        // The view's origin in window coordinates equals its frame origin, so no container adds an
        // offset.
        QCOMPARE(root->view()->convertPoint_toView(QPointF(0, 0), nullptr), frame.topLeft());
    }

    void backButtonPopsAndBarShowsTitles()
    {
        Screen_ *root = nullptr;
        NavigationController *nav = stack("首页", &root);
        UiTestDriver::showRoot(nav);
        auto *next = new Screen_("司机信息");
        nav->pushViewController_animated(next, false);
        QVERIFY(UiTestDriver::findLabel("司机信息"));
        QVERIFY(nav->navigationBar()->backButton());
        journal.clear();
        // tapBack succeeds only when a back button is there to tap.
        QVERIFY(UiTestDriver::tapBack(nav));
        UiTestDriver::settle(0.5);
        QCOMPARE(nav->viewControllers().size(), 1);
        QVERIFY(journal.contains("司机信息:leftStack"));
        QVERIFY(UiTestDriver::findLabel("首页"));
        // With just the root left, the bar has no back button.
        QVERIFY(!nav->navigationBar()->backButton());
    }

    void customLeftItemReplacesTheBackButton()
    {
        NavigationController *nav = stack("订单");
        auto *tabs = new TabBarController();
        tabs->setViewControllers({nav});
        UiTestDriver::showRoot(tabs);
        auto *detail = new Screen_("订单详情");
        detail->setHidesBottomBarWhenPushed(true);
        auto *back = new Button(ButtonType::Custom, QRectF(0, 0, 30, 30));
        back->setBackgroundColor(Qt::white);
        // The button's action pops the stack itself, standing in for the back button the left item
        // replaces.
        back->addAction(ControlEvent::TouchUpInside, [nav] { nav->popViewControllerAnimated(true); });
        detail->navigationItem()->setLeftBarButtonItem(new BarButtonItem(back));
        nav->pushViewController_animated(detail, true);
        UiTestDriver::settle(0.5);
        QVERIFY(!nav->navigationBar()->backButton());
        QVERIFY(tabs->isTabBarHidden());
        // With the tab bar hidden, the pushed view reaches the bottom of the 568-point screen.
        QCOMPARE(detail->view()->frame(), QRectF(0, 0, 320, 568)); // down to the bottom: no tab bar
        QVERIFY(UiTestDriver::tap(back));
        UiTestDriver::settle(0.5);
        QCOMPARE(nav->viewControllers().size(), 1);
        // Popping back to the root brings the tab bar back.
        QVERIFY(!tabs->isTabBarHidden());

        // A right item with a title runs its action on a tap.
        int submitted = 0;
        // The action counts taps through a reference to the local counter, so it has to run before
        // the test returns.
        auto *item = new BarButtonItem("提交", BarButtonItemStyle::Plain, [&](BarButtonItem *) { ++submitted; });
        nav->topViewController()->navigationItem()->setRightBarButtonItem(item);
        QVERIFY(UiTestDriver::tapBarButtonItem(item));
        QCOMPARE(submitted, 1);
        QVERIFY(UiTestDriver::isShowing("提交"));
    }

    void tabDelegateHearsTapsOnlyAlsoOnTheSelectedTab()
    {
        auto *tabs = new TabBarController();
        tabs->setViewControllers({stack("map"), stack("form"), stack("orders")});
        TabDelegate delegate;
        tabs->setDelegate(&delegate);
        UiTestDriver::showRoot(tabs);

        tabs->setSelectedIndex(2); // in code: the delegate hears nothing
        QCOMPARE(delegate.heard, QStringList());
        QCOMPARE(tabs->selectedIndex(), 2);

        QVERIFY(UiTestDriver::tapTab(tabs, 0));
        QVERIFY(UiTestDriver::tapTab(tabs, 0)); // the selected tab again
        QCOMPARE(delegate.heard, QStringList({"should:map", "did:map", "should:map", "did:map"}));

        delegate.heard.clear();
        delegate.allow = false;
        QVERIFY(UiTestDriver::tapTab(tabs, 1));
        // The refused tap reaches should only, and selection stays on tab 0.
        QCOMPARE(delegate.heard, QStringList({"should:form"}));
        QCOMPARE(tabs->selectedIndex(), 0);
    }

    void tabItemsFitImagesAndShowBadges()
    {
        QImage small(15, 10, QImage::Format_ARGB32);
        small.fill(Qt::black);
        TabBarItem item(QStringLiteral("订单"), Image(small), 3);
        // The 15 x 10 image is scaled by 2 to fit a 30 x 30 box while keeping its shape, giving 30
        // x 20.
        QCOMPARE(item.image().size(), QSizeF(30, 20)); // enlarged to fit 30 x 30
        QCOMPARE(item.tag(), 3);
        auto *tabs = new TabBarController();
        Screen_ *root = nullptr;
        NavigationController *nav = stack("orders", &root);
        root->setTabBarItem(new TabBarItem(QStringLiteral("订单"), Image(small), 3));
        tabs->setViewControllers({nav});
        UiTestDriver::showRoot(tabs);
        // value(0) yields null if the bar has no items, so an empty bar fails this comparison as
        // well.
        QCOMPARE(tabs->tabBar()->items().value(0), root->tabBarItem()); // a stack shows its root's item
        root->tabBarItem()->setBadgeValue("2");
        QVERIFY(UiTestDriver::visibleTexts().contains("2"));
        // An empty badge value removes the badge text from the screen.
        root->tabBarItem()->setBadgeValue(QString());
        QVERIFY(!UiTestDriver::visibleTexts().contains("2"));
    }

    void tabItemMadeOnDemandGoesWithItsController()
    {
        auto *controller = new ViewController();
        controller->setTitle(QStringLiteral("更多"));
        // The item is created on first access from the controller's title; the QPointer turns null
        // once the item is destroyed.
        QPointer<TabBarItem> item = controller->tabBarItem();
        QCOMPARE(item->title(), QStringLiteral("更多"));
        QCOMPARE(controller->tabBarItem(), item.data()); // made once
        delete controller;
        // Deleting the controller also deletes the item it made, which shows that the controller
        // owns it.
        QVERIFY(item.isNull());
    }

    void presentationCoversAndDismissalUncovers()
    {
        Screen_ *root = nullptr;
        NavigationController *nav = stack("centre", &root);
        UiTestDriver::showRoot(nav);
        journal.clear();
        Screen_ *countdown = nullptr;
        NavigationController *modal = stack("countdown", &countdown);
        bool done = false;
        root->presentViewController_animated_completion(modal, true, [&] { done = true; });
        // The covered screen gets willDisappear before the presented stack loads, and the
        // did-calls wait for the animation.
        QCOMPARE(journal, QStringList({"centre:willDisappear", "countdown:didLoad", "countdown:willAppear"}));
        UiTestDriver::settle(0.6);
        QVERIFY(done);
        // mid(3) skips the three entries already checked above.
        QCOMPARE(journal.mid(3), QStringList({"centre:didDisappear", "countdown:didAppear"}));

        // A second presentation while one is up is refused.
        QStringList logged;
        // The log sink collects the refusal message and is removed before the checks so later
        // logging goes back to normal.
        SystemLog::setSinkForTesting([&](const QString &l) { logged << l; });
        auto *other = new Screen_("other");
        root->presentViewController_animated_completion(other, false);
        SystemLog::setSinkForTesting(nullptr);
        QCOMPARE(root->presentedViewController(), modal);
        QVERIFY(!other->isViewLoaded());
        QCOMPARE(logged.size(), 1);
        // The refused screen was never taken into any hierarchy, so the test deletes it itself.
        delete other;

        journal.clear();
        // Dismissal is asked from the presented stack's root, yet it clears the presenter's
        // presentedViewController, and centre reappears only after countdown's willDisappear.
        countdown->dismissViewControllerAnimated_completion(true);
        UiTestDriver::settle(0.6);
        QCOMPARE(journal, QStringList({"countdown:willDisappear", "centre:willAppear", "countdown:didDisappear",
                                       "centre:didAppear"}));
        QVERIFY(!root->presentedViewController());
    }
};

VEROLT_UI_TEST_MAIN(TestViewController)
#include "tst_ViewController.moc"
