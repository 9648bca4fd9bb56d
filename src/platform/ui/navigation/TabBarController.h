// Tabs, each a screen (a navigation stack, usually), with the tab bar at the bottom.
// Only the selected tab's view is loaded. The delegate hears every tap of the customer
// on the bar, also on the tab already selected (should-select, then did-select when
// allowed); a selection made in code (setSelectedIndex) never reaches it.
#pragma once

#include "platform/ui/core/WeakDelegate.h"
#include "platform/ui/navigation/ViewController.h"

class TabBar;
class TabBarController;

class TabBarControllerDelegate
{
public:
    virtual ~TabBarControllerDelegate() = default;
    virtual bool tabBarController_shouldSelectViewController(TabBarController *tabBarController,
                                                             ViewController *viewController)
    {
        return true;
    }
    virtual void tabBarController_didSelectViewController(TabBarController *tabBarController,
                                                          ViewController *viewController)
    {
    }
    // With four tabs the bar offers no customising; these never come, but screens may name them.
    virtual void tabBarController_willBeginCustomizingViewControllers(TabBarController *tabBarController,
                                                                      const QList<ViewController *> &viewControllers)
    {
    }
    virtual void tabBarController_willEndCustomizingViewControllers_changed(
        TabBarController *tabBarController, const QList<ViewController *> &viewControllers, bool changed)
    {
    }
    virtual void tabBarController_didEndCustomizingViewControllers_changed(
        TabBarController *tabBarController, const QList<ViewController *> &viewControllers, bool changed)
    {
    }
};

class TabBarController : public ViewController
{
    Q_OBJECT
public:
    explicit TabBarController(QObject *parent = nullptr);
    ~TabBarController() override;

    void setViewControllers(const QList<ViewController *> &controllers); // owns them
    QList<ViewController *> viewControllers() const;
    int selectedIndex() const { return m_selected; }
    void setSelectedIndex(int index); // no delegate call
    ViewController *selectedViewController() const;
    void setSelectedViewController(ViewController *controller); // no delegate call

    TabBar *tabBar();
    bool isTabBarHidden() const;

    TabBarControllerDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(TabBarControllerDelegate *d) { m_delegate = d; }

    void loadView() override;
    // A child's wish about the bar changed (a push that hides it): lay the bar out again.
    void updateTabBarVisibility();

protected:
    QList<ViewController *> childViewControllersForAppearance() const override;
    void layoutChildren() override;

private:
    void tapped(int index);
    void select(int index);
    QList<QPointer<ViewController>> m_controllers;
    int m_selected = -1;
    TabBar *m_tabBar = nullptr;
    WeakDelegate<TabBarControllerDelegate> m_delegate;
};
