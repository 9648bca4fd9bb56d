/*
 * Keeps the navigation stack as weak pointers, along with a lazily made NavigationBar and a
 * status-bar backdrop, and sends every stack change through transition(). Each change first fixes
 * the stack and sends willMoveToParentViewController. It then either settles at once when the
 * stack is off screen, or slides the views with appearance calls. Afterwards finish, retire and
 * settleArrival send didMoveToParentViewController and delete removed controllers later. While
 * m_transitioning is set, layoutChildren leaves the content views alone and back taps are ignored.
 */
#include "platform/ui/navigation/NavigationController.h"

#include "platform/ui/core/Animations.h"
#include "platform/ui/core/Screen.h"
#include "platform/ui/core/View.h"
#include "platform/ui/navigation/NavigationBar.h"
#include "platform/ui/navigation/NavigationItem.h"
#include "platform/ui/navigation/TabBarController.h"

#include <QPainter>

namespace {
constexpr double SlideSeconds = 0.35;

// The strip under the status bar takes the colour of the bar below it, as on iOS 7.
class StatusBackdrop : public View
{
public:
    // Only paints and takes no touches. The bar is held weakly, so a destroyed bar leaves the
    // strip unpainted.
    explicit StatusBackdrop(NavigationBar *bar) : m_bar(bar) { setUserInteractionEnabled(false); }

protected:
    void drawRect(QPainter &p, const QRectF &rect) override
    {
        if (m_bar)
            p.fillRect(rect, m_bar->barTintColor());
    }

private:
    QPointer<NavigationBar> m_bar;
};
} // namespace

NavigationController::NavigationController(ViewController *rootViewController)
{
    if (rootViewController) {
        // The root goes through the same will, add, parent, did order as a pushed controller, but
        // all at once, since nothing is shown yet.
        rootViewController->willMoveToParentViewController(this);
        m_stack.append(rootViewController);
        rootViewController->setParentViewController(this);
        rootViewController->didMoveToParentViewController(this);
    }
}

NavigationController::~NavigationController() = default;

void NavigationController::loadView()
{
    auto *v = new View(Screen::mainScreen().bounds());
    setView(v);
    // navigationBar() makes the bar if needed, so it exists before the backdrop that reads its
    // tint.
    m_bar = navigationBar();
    auto *backdrop = new StatusBackdrop(m_bar);
    backdrop->setProperty("verolt_private", true);
    backdrop->setObjectName(QStringLiteral("statusBackdrop"));
    // The backdrop is added first; layoutChildren later raises the bar and then the backdrop above
    // the content.
    v->addSubview(backdrop);
    v->addSubview(m_bar);
    updateBar();
}

NavigationBar *NavigationController::navigationBar()
{
    if (!m_bar) {
        m_bar = new NavigationBar(QRectF(0, Screen::StatusBarHeight, Screen::Width, Screen::NavigationBarHeight));
        m_bar->setProperty("verolt_private", true);
        m_bar->setBackAction([this] {
            // Back taps during a slide are dropped, so a second pop cannot start in the middle of
            // an animation.
            if (!m_transitioning)
                popViewControllerAnimated(true);
        });
    }
    return m_bar;
}

QList<ViewController *> NavigationController::viewControllers() const
{
    QList<ViewController *> out;
    // Controllers destroyed elsewhere leave null entries in m_stack. They are skipped here, so
    // this list can be shorter than m_stack.
    for (const auto &c : m_stack)
        if (c)
            out.append(c.data());
    return out;
}

ViewController *NavigationController::topViewController() const
{
    const auto list = viewControllers();
    return list.isEmpty() ? nullptr : list.last();
}

ViewController *NavigationController::visibleViewController() const
{
    ViewController *c = topViewController();
    if (presentedViewController())
        return presentedViewController();
    return c;
}

QList<ViewController *> NavigationController::childViewControllersForAppearance() const
{
    ViewController *top = topViewController();
    return top ? QList<ViewController *>{top} : QList<ViewController *>{};
}

bool NavigationController::wantsBottomBarHidden() const
{
    const auto list = viewControllers();
    // Starts at index 1, so the root's own hidesBottomBarWhenPushed is ignored: a stack A, B hides
    // the tab bar only if B asks.
    for (int i = 1; i < list.size(); ++i)
        if (list.at(i)->hidesBottomBarWhenPushed())
            return true;
    return false;
}

void NavigationController::setNavigationBarHidden(bool hidden)
{
    m_barHidden = hidden;
    layoutChildren();
}

void NavigationController::setNavigationBarHidden_animated(bool hidden, bool animated)
{
    setNavigationBarHidden(hidden);
}

void NavigationController::updateBar()
{
    if (!m_bar)
        return;
    const auto list = viewControllers();
    ViewController *top = list.isEmpty() ? nullptr : list.last();
    // The controller below supplies both the back item and, through its title, the fallback back
    // title.
    ViewController *below = list.size() > 1 ? list.at(list.size() - 2) : nullptr;
    m_bar->setItems(top ? top->navigationItem() : nullptr, below ? below->navigationItem() : nullptr,
                    below ? below->title() : QString());
}

void NavigationController::layoutChildren()
{
    if (!isViewLoaded())
        return;
    View *container = view();
    const QRectF b = container->bounds();
    m_bar->setHidden(m_barHidden);
    if (View *backdrop = container->findChild<View *>(QStringLiteral("statusBackdrop"), Qt::FindDirectChildrenOnly)) {
        backdrop->setFrame(QRectF(0, 0, b.width(), Screen::StatusBarHeight));
        backdrop->setHidden(m_barHidden);
    }
    m_bar->setFrame(QRectF(0, Screen::StatusBarHeight, b.width(), Screen::NavigationBarHeight));
    TabBarController *tabs = tabBarController();
    if (tabs)
        tabs->updateTabBarVisibility();
    const bool tabBarShown = tabs && !tabs->isTabBarHidden();
    const double topBars = m_barHidden ? 0 : Screen::StatusBarHeight + Screen::NavigationBarHeight;
    const double bottomBars = tabBarShown ? Screen::TabBarHeight : 0;
    ViewController *top = topViewController();
    const bool visible = isShowingOrComing();
    // Only the top view is placed, and only while the stack is on screen and not sliding, since
    // slide() owns the frames during a slide.
    if (top && visible && !m_transitioning) {
        View *v = top->view();
        if (v->superview() != container)
            container->insertSubview_belowSubview(v, m_bar);
        // frameForViewIn receives the heights the bars cover: at the top 0 with the bar hidden,
        // otherwise status plus bar height; at the bottom the tab bar height only while it shows.
        v->setFrame(top->frameForViewIn(b, topBars, bottomBars));
    }
    // Raises the bar, then the backdrop, above any content view just inserted.
    m_bar->raise();
    if (View *backdrop = container->findChild<View *>(QStringLiteral("statusBackdrop"), Qt::FindDirectChildrenOnly))
        backdrop->raise();
    updateBar();
}

// ---- push and pop ----

void NavigationController::pushViewController_animated(ViewController *controller, bool animated)
{
    // A null or already stacked controller is ignored, so a controller never appears twice.
    if (!controller || viewControllers().contains(controller))
        return;
    ViewController *from = topViewController();
    controller->willMoveToParentViewController(this);
    controller->setParentViewController(this);
    m_stack.append(controller);
    // didMoveToParentViewController waits for settleArrival, which runs when the slide or the
    // off-screen change ends.
    controller->m_movingToParent = true;
    transition(from, controller, true, animated, {});
}

ViewController *NavigationController::popViewControllerAnimated(bool animated)
{
    const auto list = viewControllers();
    // Returns nullptr at the root or on an empty stack. The popped controller is returned, but
    // retire deletes it later.
    if (list.size() < 2)
        return nullptr;
    ViewController *from = list.last();
    ViewController *to = list.at(list.size() - 2);
    from->willMoveToParentViewController(nullptr);
    from->m_movingFromParent = true;
    // The stack shrinks before the slide, so topViewController already names the arriving
    // controller while the views move.
    m_stack.removeLast();
    transition(from, to, false, animated, {from});
    return from;
}

QList<ViewController *> NavigationController::popToRootViewControllerAnimated(bool animated)
{
    const auto list = viewControllers();
    if (list.size() < 2)
        return {};
    return popToViewController_animated(list.first(), animated);
}

QList<ViewController *> NavigationController::popToViewController_animated(ViewController *controller, bool animated)
{
    const auto list = viewControllers();
    const int i = list.indexOf(controller);
    // An unknown controller or the current top pops nothing. Example: popping stack A, B, C, D to
    // B removes C and D and slides from D to B.
    if (i < 0 || i == list.size() - 1)
        return {};
    QList<ViewController *> removed = list.mid(i + 1);
    for (ViewController *c : removed) {
        c->willMoveToParentViewController(nullptr);
        c->m_movingFromParent = true;
    }
    while (m_stack.size() > i + 1)
        m_stack.removeLast();
    transition(removed.last(), controller, false, animated, removed);
    return removed;
}

void NavigationController::setViewControllers_animated(const QList<ViewController *> &controllers, bool animated)
{
    ViewController *from = topViewController();
    QList<ViewController *> removed;
    // Controllers missing from the new list are marked as leaving; kept ones keep their parent and
    // get no move calls.
    for (ViewController *c : viewControllers())
        if (!controllers.contains(c)) {
            c->willMoveToParentViewController(nullptr);
            c->m_movingFromParent = true;
            removed.append(c);
        }
    m_stack.clear();
    for (ViewController *c : controllers) {
        if (c->parentViewController() != this) {
            c->willMoveToParentViewController(this);
            c->setParentViewController(this);
            c->m_movingToParent = true;
        }
        m_stack.append(c);
    }
    ViewController *to = topViewController();
    // When the top controller is unchanged there is no slide. The removed controllers are torn
    // down at once: each view is removed, the did-move call is sent, and the controller is deleted
    // later.
    if (from == to) {
        for (ViewController *c : removed) {
            if (c->m_view)
                c->m_view->removeFromSuperview();
            c->didMoveToParentViewController(nullptr);
            c->m_movingFromParent = false;
            c->deleteLater();
        }
        layoutChildren();
        return;
    }
    // Any other change slides as a push, whichever way the stack moved.
    transition(from, to, true, animated, removed);
}

// Gives back the controllers a change took off the stack once nothing shows them.
void NavigationController::retire(const QList<QPointer<ViewController>> &gone)
{
    for (const auto &c : gone) {
        // Controllers already destroyed are skipped. Only those whose QObject parent is this
        // controller are deleted.
        if (!c)
            continue;
        if (c->m_view && c->m_view->superview())
            c->m_view->removeFromSuperview();
        c->didMoveToParentViewController(nullptr);
        c->m_movingFromParent = false;
        if (c->parent() == this)
            c->deleteLater();
    }
}

void NavigationController::settleArrival(ViewController *arriving)
{
    // The flag ensures didMoveToParentViewController(this) arrives only once, even if a later path
    // settles the same controller again.
    if (arriving && arriving->m_movingToParent) {
        arriving->m_movingToParent = false;
        arriving->didMoveToParentViewController(this);
    }
}

void NavigationController::transition(ViewController *from, ViewController *to, bool push, bool animated,
                                      QList<ViewController *> removed)
{
    // QPointers let removed controllers be destroyed during the slide without retire touching
    // freed memory.
    QList<QPointer<ViewController>> gone;
    for (ViewController *c : removed)
        gone.append(c);

    // Off screen (not shown yet, or a tab not selected): only the stack changes; views
    // load when the stack shows.
    if (!isViewLoaded() || !isShowingOrComing()) {
        retire(gone);
        settleArrival(to);
        // With the view loaded but not shown (an unselected tab, say), layoutChildren still
        // updates the bar and the tab bar. With no view, only the tab bar learns about the change.
        if (isViewLoaded())
            layoutChildren();
        else if (TabBarController *tabs = tabBarController())
            tabs->updateTabBarVisibility();
        return;
    }
    // Animations switched off globally turn an animated change into an instant one.
    slide(from, to, push, animated && Animations::areAnimationsEnabled(), gone);
}

// Puts the arriving view in the container under the bar and answers where it comes to rest.
QRectF NavigationController::placeArrivingView(ViewController *from, ViewController *to, bool push)
{
    View *container = view();
    View *toView = to->view();
    if (toView->superview() != container)
        container->insertSubview_belowSubview(toView, m_bar);
    // The bar and the tab bar are updated before the target frame is computed, because that frame
    // depends on whether the tab bar shows for the new stack.
    updateBar();
    TabBarController *tabs = tabBarController();
    if (tabs)
        tabs->updateTabBarVisibility();
    const bool tabBarShown = tabs && !tabs->isTabBarHidden();
    const double topBars = m_barHidden ? 0 : Screen::StatusBarHeight + Screen::NavigationBarHeight;
    const QRectF target = to->frameForViewIn(container->bounds(), topBars, tabBarShown ? Screen::TabBarHeight : 0);
    // The screen that leaves while the other slides in goes under it when pushing.
    if (View *fromView = from && from->isViewLoaded() ? from->view() : nullptr) {
        if (push)
            fromView->lower();
        else
            fromView->raise();
    }
    m_bar->raise();
    return target;
}

void NavigationController::slide(ViewController *from, ViewController *to, bool push, bool anim,
                                 const QList<QPointer<ViewController>> &gone)
{
    // Set before anything moves, so any layoutChildren call during the slide leaves the views
    // alone and back taps are ignored.
    m_transitioning = true;
    const QRectF target = placeArrivingView(from, to, push);
    View *toView = to->view();
    View *fromView = from && from->isViewLoaded() ? from->view() : nullptr;
    if (from)
        from->beginAppearanceTransition(false, anim);
    to->beginAppearanceTransition(true, anim);

    QPointer<ViewController> leaving = from;
    QPointer<ViewController> arriving = to;
    QPointer<View> leavingView = fromView;
    // finish holds only weak pointers, so controllers or views destroyed during the animation are
    // skipped. It sets the arriving view to its target, clears the flag, and ends with
    // layoutChildren, so normal layout resumes.
    auto finish = [this, leaving, leavingView, arriving, gone, target](bool) {
        if (leavingView && leavingView->superview())
            leavingView->removeFromSuperview();
        if (leaving)
            leaving->endAppearanceTransition();
        if (arriving) {
            if (arriving->m_view)
                arriving->m_view->setFrame(target);
            arriving->endAppearanceTransition();
        }
        retire(gone);
        settleArrival(arriving);
        m_transitioning = false;
        layoutChildren();
    };
    if (!anim) {
        // Without animation the view jumps to its target, and finish runs before slide returns.
        toView->setFrame(target);
        finish(true);
        return;
    }
    const double w = view()->bounds().width();
    // A push starts the new screen a full width to the right; a pop starts it 30% of a width to
    // the left. With w = 320, a push starts at +320 and the old view ends at -96; a pop starts at
    // -96 and the old view leaves to +320.
    toView->setFrame(target.translated(push ? w : -w * 0.3, 0));
    Animations::animateWithDuration_delay_options_animations_completion(
        SlideSeconds, 0, Animations::EaseOut,
        [toView, target, fromView, push, w] {
            toView->setFrame(target);
            if (fromView)
                fromView->setFrame(fromView->frame().translated(push ? -w * 0.3 : w, 0));
        },
        finish);
}
