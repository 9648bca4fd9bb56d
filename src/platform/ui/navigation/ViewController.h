// One screen. Its view is made on first need (view()): loadView, then viewDidLoad. The
// appearance calls come in the phone's order on push, pop, tab switch, presentation and
// dismissal: the leaving screen's viewWillDisappear, the coming one's viewWillAppear,
// then after the transition viewDidDisappear and viewDidAppear.
//
// A screen subclasses ViewController, builds its content in viewDidLoad (typically
// through its own customAppear), and lays views out in points. Its view is placed under
// the bars (edgesForExtendedLayout All, the iOS 7 default) or between them (None).
// A controller is a QObject owned by its container (navigation stack, tab bar, window
// or presenter); one popped or dismissed is deleted later unless something re-parents it.
#pragma once

#include "platform/ui/core/UiTypes.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class NavigationController;
class NavigationItem;
class TabBarController;
class TabBarItem;
class View;

class ViewController : public QObject
{
    Q_OBJECT
public:
    explicit ViewController(QObject *parent = nullptr);
    ~ViewController() override;

    View *view(); // loads it when needed
    bool isViewLoaded() const { return !m_view.isNull(); }
    void setView(View *view); // the controller owns it

    QString title() const { return m_title; }
    void setTitle(const QString &title); // also the navigation item's title

    NavigationItem *navigationItem();
    TabBarItem *tabBarItem();
    void setTabBarItem(TabBarItem *item); // the controller owns it

    NavigationController *navigationController() const;
    TabBarController *tabBarController() const;
    ViewController *parentViewController() const { return m_parent; }
    ViewController *presentedViewController() const { return m_presented; }
    ViewController *presentingViewController() const { return m_presenting; }

    // Presents over the whole window (a navigation controller usually). A controller
    // that is already presenting presents nothing more (logged), as the phone refuses.
    void presentViewController_animated_completion(ViewController *controller, bool animated,
                                                   std::function<void()> completion = nullptr);
    // Dismisses what this controller presented, or, when it presents nothing, itself
    // (or the container it lies in) from its presenter.
    void dismissViewControllerAnimated_completion(bool animated, std::function<void()> completion = nullptr);

    bool hidesBottomBarWhenPushed() const { return m_hidesBottomBar; }
    void setHidesBottomBarWhenPushed(bool on) { m_hidesBottomBar = on; }
    RectEdges edgesForExtendedLayout() const { return m_edges; }
    void setEdgesForExtendedLayout(RectEdges edges);
    bool automaticallyAdjustsScrollViewInsets() const { return m_adjustsInsets; }
    void setAutomaticallyAdjustsScrollViewInsets(bool on) { m_adjustsInsets = on; }

    // Whether the controller is between viewDidAppear and viewWillDisappear.
    bool isAppeared() const { return m_appearance == Appearance::Appeared; }
    bool isMovingFromParentViewController() const { return m_movingFromParent; }
    bool isMovingToParentViewController() const { return m_movingToParent; }

    // The phone's lifecycle, overridden by screens. Call the base where the phone would.
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated) {}
    virtual void viewDidAppear(bool animated) {}
    virtual void viewWillDisappear(bool animated) {}
    virtual void viewDidDisappear(bool animated) {}
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}
    // After it was added to (parent) or left (nullptr) a container: the hook that tells a
    // screen it has left its navigation stack.
    virtual void willMoveToParentViewController(ViewController *parent) {}
    virtual void didMoveToParentViewController(ViewController *parent) {}

    // Containers and the window drive appearance through these; each sends the screen's
    // own call once and forwards to the visible children (a navigation controller to its
    // top, a tab bar controller to its selected tab).
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();

    // The frame the view gets inside a container of the given frame, with the bars that
    // show there (the container tells).
    QRectF frameForViewIn(const QRectF &containerBounds, double topBars, double bottomBars) const;

protected:
    // Visible children to forward appearance to (containers override).
    virtual QList<ViewController *> childViewControllersForAppearance() const { return {}; }
    // Containers re-layout when a child's wishes change.
    virtual void layoutChildren() {}

private:
    friend class NavigationController;
    friend class TabBarController;
    friend class Window;
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
    void setParentViewController(ViewController *parent);
    bool isShowingOrComing() const
    {
        return m_appearance == Appearance::Appearing || m_appearance == Appearance::Appeared;
    }
    void finishDismissal(bool animated, std::function<void()> completion);

    QPointer<View> m_view;
    QString m_title;
    QPointer<ViewController> m_covered; // what this presented screen covers
    NavigationItem *m_navigationItem = nullptr;
    TabBarItem *m_tabBarItem = nullptr;
    QPointer<ViewController> m_parent;
    QPointer<ViewController> m_presented;
    QPointer<ViewController> m_presenting;
    bool m_hidesBottomBar = false;
    RectEdges m_edges = RectEdge::All;
    bool m_adjustsInsets = true;
    bool m_movingFromParent = false;
    bool m_movingToParent = false;
    bool m_loading = false;
    Appearance m_appearance = Appearance::Disappeared;
    bool m_transitionAppearing = false;
};
