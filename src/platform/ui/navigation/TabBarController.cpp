/*
 * Hosts child controllers and a lazily made tab bar along the bottom of its view. A tap on the bar
 * goes through tapped, which asks the delegate and then either pops the selected navigation stack
 * to its root or calls select. select swaps the shown child view, wrapped in appearance calls.
 * layoutChildren places only the selected child's view, under the bar, and sizes it around the
 * status bar and the visible tab bar.
 */
#include "platform/ui/navigation/TabBarController.h"

#include "platform/ui/core/Screen.h"
#include "platform/ui/core/View.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/navigation/TabBar.h"
#include "platform/ui/navigation/TabBarItem.h"

TabBarController::TabBarController(QObject *parent) : ViewController(parent) {}
TabBarController::~TabBarController() = default;

TabBar *TabBarController::tabBar()
{
    if (!m_tabBar) {
        // On first use the bar is placed at the bottom of the main screen, TabBarHeight tall and
        // Screen::Width wide. updateTabBarVisibility later moves it to the bottom of the loaded
        // view.
        m_tabBar = new TabBar(QRectF(0, Screen::mainScreen().bounds().height() - Screen::TabBarHeight, Screen::Width,
                                     Screen::TabBarHeight));
        m_tabBar->setProperty("verolt_private", true);
        m_tabBar->setTapHandler([this](int index) { tapped(index); });
    }
    return m_tabBar;
}

void TabBarController::loadView()
{
    auto *v = new View(Screen::mainScreen().bounds());
    setView(v);
    v->addSubview(tabBar());
}

void TabBarController::setViewControllers(const QList<ViewController *> &controllers)
{
    for (ViewController *c : controllers) {
        // Children already parented here skip the move calls. Resetting the same list, as
        // setTabBarItem does, therefore sends no repeated will/did-move notifications.
        if (c->parentViewController() != this) {
            c->willMoveToParentViewController(this);
            c->setParentViewController(this);
            c->didMoveToParentViewController(this);
        }
    }
    m_controllers.clear();
    QList<TabBarItem *> items;
    for (ViewController *c : controllers) {
        m_controllers.append(c);
        // A navigation stack shows its root's item unless it has one of its own.
        TabBarItem *item = nullptr;
        // m_tabBarItem is read directly because tabBarItem() would create a default item for the
        // stack.
        if (auto *nav = qobject_cast<NavigationController *>(c);
            nav && !nav->m_tabBarItem && !nav->viewControllers().isEmpty())
            item = nav->viewControllers().first()->tabBarItem();
        else
            item = c->tabBarItem();
        items.append(item);
    }
    tabBar()->setItems(items);
    // A selection still in range is kept. Otherwise the first tab is chosen, or -1 when the list
    // is empty.
    if (m_selected < 0 || m_selected >= m_controllers.size())
        m_selected = m_controllers.isEmpty() ? -1 : 0;
    tabBar()->setSelectedIndex(m_selected);
    layoutChildren();
}

QList<ViewController *> TabBarController::viewControllers() const
{
    QList<ViewController *> out;
    for (const auto &c : m_controllers)
        if (c)
            out.append(c.data());
    return out;
}

ViewController *TabBarController::selectedViewController() const
{
    return m_selected >= 0 && m_selected < m_controllers.size() ? m_controllers.at(m_selected).data() : nullptr;
}

void TabBarController::setSelectedIndex(int index)
{
    // Out-of-range indexes are ignored. This includes the -1 that setSelectedViewController passes
    // for a controller not in the list.
    if (index < 0 || index >= m_controllers.size())
        return;
    select(index);
}

void TabBarController::setSelectedViewController(ViewController *controller)
{
    setSelectedIndex(viewControllers().indexOf(controller));
}

bool TabBarController::isTabBarHidden() const
{
    auto *nav = qobject_cast<NavigationController *>(selectedViewController());
    return nav && nav->wantsBottomBarHidden();
}

QList<ViewController *> TabBarController::childViewControllersForAppearance() const
{
    ViewController *c = selectedViewController();
    return c ? QList<ViewController *>{c} : QList<ViewController *>{};
}

void TabBarController::updateTabBarVisibility()
{
    if (!m_tabBar)
        return;
    m_tabBar->setHidden(isTabBarHidden());
    m_tabBar->setFrame(QRectF(
        0, (isViewLoaded() ? view()->bounds().height() : Screen::mainScreen().bounds().height()) - Screen::TabBarHeight,
        Screen::Width, Screen::TabBarHeight));
    if (m_tabBar->parentWidget())
        m_tabBar->raise();
}

void TabBarController::layoutChildren()
{
    updateTabBarVisibility();
    // The bar is updated even off screen. The child view is loaded and placed only while this
    // controller is showing or about to show.
    if (!isViewLoaded() || !isShowingOrComing())
        return;
    ViewController *c = selectedViewController();
    if (!c)
        return;
    View *container = view();
    View *v = c->view();
    if (v->superview() != container)
        container->insertSubview_belowSubview(v, m_tabBar);
    // Nested navigation and tab controllers fill the whole container and lay out their own bars.
    // Any other screen gets a frame inset by the status bar and by the tab bar when it shows.
    const bool isContainer = qobject_cast<NavigationController *>(c) || qobject_cast<TabBarController *>(c);
    const QRectF b = container->bounds();
    v->setFrame(
        isContainer ? b : c->frameForViewIn(b, Screen::StatusBarHeight, isTabBarHidden() ? 0 : Screen::TabBarHeight));
    if (m_tabBar->parentWidget())
        m_tabBar->raise();
    c->layoutChildren();
}

void TabBarController::select(int index)
{
    if (index == m_selected) {
        tabBar()->setSelectedIndex(index);
        return;
    }
    ViewController *from = selectedViewController();
    m_selected = index;
    tabBar()->setSelectedIndex(index);
    ViewController *to = selectedViewController();
    // Off screen only the index changes and no appearance calls are sent.
    if (!isViewLoaded() || !isShowingOrComing()) {
        updateTabBarVisibility();
        return;
    }
    // The old tab begins disappearing, the new view is placed, and the new tab begins appearing.
    // Then the old view leaves the container and both transitions end.
    if (from)
        from->beginAppearanceTransition(false, false);
    layoutChildren(); // loads and places the new tab's view
    to->beginAppearanceTransition(true, false);
    if (from && from->isViewLoaded() && from->view()->superview())
        from->view()->removeFromSuperview();
    if (from)
        from->endAppearanceTransition();
    to->endAppearanceTransition();
}

void TabBarController::tapped(int index)
{
    ViewController *target = index >= 0 && index < m_controllers.size() ? m_controllers.at(index).data() : nullptr;
    if (!target)
        return;
    // The delegate may veto a tap, which skips both the selection and the did-select call.
    if (TabBarControllerDelegate *d = m_delegate.get())
        if (!d->tabBarController_shouldSelectViewController(this, target))
            return;
    if (index == m_selected) {
        // A second tap on the selected stack takes it back to its root, as the phone does.
        if (auto *nav = qobject_cast<NavigationController *>(target))
            nav->popToRootViewControllerAnimated(true);
    } else {
        select(index);
    }
    if (TabBarControllerDelegate *d = m_delegate.get())
        d->tabBarController_didSelectViewController(this, target);
}
