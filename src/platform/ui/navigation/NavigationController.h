// A navigation stack with its bar. Push and pop slide the screens (0.35 s on the
// foundation's Timer when animated) with the appearance calls in the phone's order; a
// popped screen hears didMoveToParentViewController(nullptr) and is deleted later.
// hidesBottomBarWhenPushed on any screen of the stack above the root hides the tab bar.
#pragma once

#include "platform/ui/navigation/ViewController.h"

#include <QList>
#include <QPointer>

class NavigationBar;

class NavigationController : public ViewController
{
    Q_OBJECT
public:
    explicit NavigationController(ViewController *rootViewController = nullptr);
    ~NavigationController() override;

    void pushViewController_animated(ViewController *controller, bool animated);
    ViewController *popViewControllerAnimated(bool animated); // nullptr at the root
    QList<ViewController *> popToRootViewControllerAnimated(bool animated);
    QList<ViewController *> popToViewController_animated(ViewController *controller, bool animated);
    void setViewControllers_animated(const QList<ViewController *> &controllers, bool animated);

    QList<ViewController *> viewControllers() const;
    ViewController *topViewController() const;
    // The top, or what the top presents.
    ViewController *visibleViewController() const;

    NavigationBar *navigationBar();
    bool isNavigationBarHidden() const { return m_barHidden; }
    void setNavigationBarHidden(bool hidden);
    void setNavigationBarHidden_animated(bool hidden, bool animated);

    // Whether a push or pop is sliding now.
    bool isInTransition() const { return m_transitioning; }
    // Whether the tab bar should hide for the current stack.
    bool wantsBottomBarHidden() const;

    void loadView() override;

protected:
    QList<ViewController *> childViewControllersForAppearance() const override;
    void layoutChildren() override;

private:
    void transition(ViewController *from, ViewController *to, bool push, bool animated,
                    QList<ViewController *> removed);
    void slide(ViewController *from, ViewController *to, bool push, bool anim,
               const QList<QPointer<ViewController>> &gone);
    QRectF placeArrivingView(ViewController *from, ViewController *to, bool push);
    void retire(const QList<QPointer<ViewController>> &gone);
    void settleArrival(ViewController *arriving);
    void updateBar();
    QList<QPointer<ViewController>> m_stack;
    NavigationBar *m_bar = nullptr;
    bool m_barHidden = false;
    bool m_transitioning = false;
};
