/*
 * Base screen controller. It loads its view lazily and links to parent controllers for navigation
 * and tab lookups. It tracks appearance state so will/did calls come in pairs and reach the
 * children it names. It presents and dismisses modal controllers in the window's modal layer.
 * Presenting records the presenter, the covered screen and the Qt parent on the presented
 * controller, and dismissal uses these links to make the covered screen appear again and to delete
 * the presented one.
 */
#include "platform/ui/navigation/ViewController.h"

#include "platform/foundation/SystemLog.h"
#include "platform/ui/core/Animations.h"
#include "platform/ui/core/PlatformUiLog.h"
#include "platform/ui/core/Screen.h"
#include "platform/ui/core/View.h"
#include "platform/ui/core/ViewInternals.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/navigation/NavigationItem.h"
#include "platform/ui/navigation/TabBarController.h"
#include "platform/ui/navigation/TabBarItem.h"
#include "platform/ui/navigation/Window.h"

namespace {
// Duration in seconds of the slide up on present and the slide down on dismiss.
constexpr double PresentSeconds = 0.4;
}

ViewController::ViewController(QObject *parent) : QObject(parent) {}

ViewController::~ViewController()
{
    if (m_view)
        delete m_view.data();
}

View *ViewController::view()
{
    // m_loading stops a loadView that calls view() from starting another load. Inside loadView,
    // view() returns null or whatever view has been set so far.
    if (!m_view && !m_loading) {
        m_loading = true;
        loadView();
        // An override that sets no view still gets a screen-sized one.
        if (!m_view)
            setView(new View(Screen::mainScreen().bounds()));
        m_loading = false;
        viewDidLoad();
    }
    return m_view;
}

void ViewController::loadView()
{
    setView(new View(Screen::mainScreen().bounds()));
}

void ViewController::setView(View *view)
{
    if (m_view == view)
        return;
    // The old view is unlinked but not deleted; only the view held at destruction is deleted here.
    if (m_view)
        m_view->m_owningController = nullptr;
    m_view = view;
    if (view)
        view->m_owningController = this;
}

void ViewController::setTitle(const QString &title)
{
    m_title = title;
    navigationItem()->setTitle(title);
    // The cast lets this base class call layoutChildren on the enclosing navigation controller so
    // it is laid out again with the new title.
    if (auto *nav = navigationController())
        static_cast<ViewController *>(nav)->layoutChildren();
}

NavigationItem *ViewController::navigationItem()
{
    if (!m_navigationItem)
        m_navigationItem = new NavigationItem(this);
    return m_navigationItem;
}

TabBarItem *ViewController::tabBarItem()
{
    // Made on first need and owned like a set one, so that it goes with its controller.
    if (!m_tabBarItem) {
        m_tabBarItem = new TabBarItem(m_title, Image(), 0);
        m_tabBarItem->setParent(this);
    }
    return m_tabBarItem;
}

void ViewController::setTabBarItem(TabBarItem *item)
{
    if (m_tabBarItem == item)
        return;
    if (m_tabBarItem)
        m_tabBarItem->deleteLater();
    m_tabBarItem = item;
    if (item)
        item->setParent(this);
    // Only the nearest tab controller ancestor is refreshed. Resetting its own list makes it read
    // every tab item again.
    for (ViewController *p = m_parent; p; p = p->m_parent)
        if (auto *tabs = qobject_cast<TabBarController *>(p)) {
            tabs->setViewControllers(tabs->viewControllers());
            break;
        }
}

NavigationController *ViewController::navigationController() const
{
    for (ViewController *p = m_parent; p; p = p->m_parent)
        if (auto *nav = qobject_cast<NavigationController *>(p))
            return nav;
    return nullptr;
}

TabBarController *ViewController::tabBarController() const
{
    for (ViewController *p = m_parent; p; p = p->m_parent)
        if (auto *tabs = qobject_cast<TabBarController *>(p))
            return tabs;
    return nullptr;
}

// The parent also becomes the Qt owner, so this controller is deleted with it. Passing null leaves
// the Qt parent unchanged.
void ViewController::setParentViewController(ViewController *parent)
{
    m_parent = parent;
    if (parent)
        setParent(parent);
}

void ViewController::setEdgesForExtendedLayout(RectEdges edges)
{
    m_edges = edges;
    if (m_parent)
        m_parent->layoutChildren();
}

QRectF ViewController::frameForViewIn(const QRectF &containerBounds, double topBars, double bottomBars) const
{
    double top = containerBounds.top();
    double bottom = containerBounds.bottom();
    // An edge set in m_edges lets the view extend under that bar. Example: bounds 0 to 568 with
    // bars 20 and 49 and no edges set gives top 20 and height 499. With both edges set, the frame
    // is the full bounds. The height never goes below 0.
    if (!(m_edges & RectEdge::Top))
        top += topBars;
    if (!(m_edges & RectEdge::Bottom))
        bottom -= bottomBars;
    return QRectF(containerBounds.left(), top, containerBounds.width(), qMax(0.0, bottom - top));
}

// ---- appearance ----

void ViewController::beginAppearanceTransition(bool appearing, bool animated)
{
    if (appearing) {
        // A repeated begin in the same direction is ignored, so containers can forward it without
        // doubling the will-calls.
        if (m_appearance == Appearance::Appearing || m_appearance == Appearance::Appeared)
            return;
        // The view is loaded and laid out before viewWillAppear runs, so that method sees laid-out
        // frames.
        view();
        m_appearance = Appearance::Appearing;
        layoutChildren();
        viewWillAppear(animated);
    } else {
        if (m_appearance == Appearance::Disappearing || m_appearance == Appearance::Disappeared)
            return;
        m_appearance = Appearance::Disappearing;
        viewWillDisappear(animated);
    }
    m_transitionAppearing = appearing;
    for (ViewController *c : childViewControllersForAppearance())
        if (c)
            c->beginAppearanceTransition(appearing, animated);
}

void ViewController::endAppearanceTransition()
{
    // The did-calls always pass false for animated. An end with no pending transition does nothing
    // and is not forwarded to children.
    if (m_appearance == Appearance::Appearing) {
        m_appearance = Appearance::Appeared;
        viewDidAppear(false);
    } else if (m_appearance == Appearance::Disappearing) {
        m_appearance = Appearance::Disappeared;
        viewDidDisappear(false);
    } else {
        return;
    }
    for (ViewController *c : childViewControllersForAppearance())
        if (c)
            c->endAppearanceTransition();
}

// ---- presentation ----

namespace {
// The controller on screen that a new presentation covers: the top of the window's
// chain of presentations.
ViewController *topPresented(Window *w)
{
    ViewController *c = w ? w->rootViewController() : nullptr;
    while (c && c->presentedViewController())
        c = c->presentedViewController();
    return c;
}
} // namespace

void ViewController::presentViewController_animated_completion(ViewController *controller, bool animated,
                                                               std::function<void()> completion)
{
    if (!controller || controller == this)
        return;
    // A controller presents at most one other at a time. A second request is logged and dropped.
    if (m_presented) {
        SystemLog::log(lcPlatformUi(), QStringLiteral("ViewController: %1 already presents %2; not presenting %3")
                                           .arg(QString::fromLatin1(metaObject()->className()),
                                                QString::fromLatin1(m_presented->metaObject()->className()),
                                                QString::fromLatin1(controller->metaObject()->className())));
        return;
    }
    // The window is this view's window when it has one, else the key window. With neither, nothing
    // is presented.
    Window *w = m_view ? m_view->window() : nullptr;
    if (!w)
        w = Window::keyWindow();
    if (!w)
        return;
    ViewController *covered = topPresented(w);
    m_presented = controller;
    controller->m_presenting = this;
    controller->m_covered = covered;
    // The presenter becomes the Qt parent, so the presented controller is destroyed with it if it
    // was never dismissed.
    controller->setParent(this);
    View *v = controller->view();
    const QRectF full = w->bounds();
    w->modalLayer()->addSubview(v);
    const bool anim = animated && Animations::areAnimationsEnabled();
    // When animated, the view starts one window height below its place and slides to full. The end
    // calls wait for the animation's completion.
    v->setFrame(anim ? full.translated(0, full.height()) : full);
    controller->layoutChildren();
    if (covered)
        covered->beginAppearanceTransition(false, anim);
    controller->beginAppearanceTransition(true, anim);
    QPointer<ViewController> self(this), presented(controller), cov(covered);
    auto finish = [self, presented, cov, completion](bool) {
        if (cov)
            cov->endAppearanceTransition();
        if (presented)
            presented->endAppearanceTransition();
        if (completion)
            completion();
    };
    if (anim)
        Animations::animateWithDuration_delay_options_animations_completion(
            PresentSeconds, 0, Animations::EaseInOut, [v, full] { v->setFrame(full); }, finish);
    else
        finish(true);
}

void ViewController::dismissViewControllerAnimated_completion(bool animated, std::function<void()> completion)
{
    ViewController *presenter = nullptr;
    if (m_presented) {
        presenter = this;
    } else {
        // Called on a presented controller or any child of one, this walk up m_parent finds the
        // presenter.
        for (ViewController *c = this; c; c = c->m_parent)
            if (c->m_presenting) {
                presenter = c->m_presenting;
                break;
            }
    }
    if (!presenter || !presenter->m_presented)
        return;
    presenter->finishDismissal(animated, std::move(completion));
}

void ViewController::finishDismissal(bool animated, std::function<void()> completion)
{
    QPointer<ViewController> presented = m_presented;
    // What the dismissed screen itself presents goes with it, at once.
    if (presented->m_presented)
        presented->finishDismissal(false, nullptr);
    QPointer<ViewController> covered = presented->m_covered;
    View *v = presented->view();
    // Animating also needs the view to be in a window; otherwise dismissal finishes at once.
    const bool anim = animated && Animations::areAnimationsEnabled() && v->window();
    presented->beginAppearanceTransition(false, anim);
    if (covered)
        covered->beginAppearanceTransition(true, anim);
    QPointer<ViewController> self(this);
    // m_presented is cleared before the completion runs, so a new presentation can start while the
    // old view is still sliding out.
    m_presented = nullptr;
    auto finish = [self, presented, covered, completion](bool) {
        if (presented) {
            if (presented->m_view)
                presented->m_view->removeFromSuperview();
            presented->endAppearanceTransition();
            presented->m_presenting = nullptr;
            // deleteLater lets the rest of this completion and the current event finish before the
            // controller is destroyed.
            presented->deleteLater();
        }
        if (covered)
            covered->endAppearanceTransition();
        if (completion)
            completion();
    };
    if (anim) {
        const QRectF to = v->frame().translated(0, v->frame().height());
        Animations::animateWithDuration_delay_options_animations_completion(
            PresentSeconds, 0, Animations::EaseInOut, [v, to] { v->setFrame(to); }, finish);
    } else {
        finish(true);
    }
}
