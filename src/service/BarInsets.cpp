/*
 * Works out the insets that a screen's visible bars call for and applies them to one scroll view,
 * leaving it untouched when nothing changed.
 */
#include "service/BarInsets.h"

#include "platform/ui/core/Screen.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/navigation/NavigationBar.h"
#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/navigation/TabBarController.h"
#include "platform/ui/navigation/ViewController.h"

void BarInsets::insetBelowBars(ViewController *screen, ScrollView *scrollView)
{
    if (!screen || !scrollView || !screen->automaticallyAdjustsScrollViewInsets())
        return;
    EdgeInsets insets;
    NavigationController *nav = screen->navigationController();
    // The top inset counts the status and navigation bars together, and only when the screen
    // extends under the top edge and its bar is showing.
    if ((screen->edgesForExtendedLayout() & RectEdge::Top) && nav && !nav->isNavigationBarHidden())
        insets.top = Screen::StatusBarHeight + Screen::NavigationBarHeight;
    const bool tabBarShown = screen->tabBarController() && !(nav && nav->wantsBottomBarHidden());
    if ((screen->edgesForExtendedLayout() & RectEdge::Bottom) && tabBarShown)
        insets.bottom = Screen::TabBarHeight;
    // Returning here keeps repeated layouts from scrolling the content back to its top.
    if (insets == scrollView->contentInset())
        return;
    scrollView->setContentInset(insets);
    // An offset of minus the top inset puts the first content right below the bars.
    scrollView->setContentOffset(QPointF(0, -insets.top));
}
