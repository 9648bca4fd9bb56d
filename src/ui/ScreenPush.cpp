/*
 * Pushes screen onto from's navigation stack with animation; when from has no stack, screen is
 * scheduled for deletion instead.
 */
#include "ui/ScreenPush.h"

#include "platform/ui/navigation/NavigationController.h"
#include "platform/ui/navigation/ViewController.h"

void pushScreen(ViewController *from, ViewController *screen)
{
    screen->setHidesBottomBarWhenPushed(true);
    if (NavigationController *nav = from->navigationController())
        nav->pushViewController_animated(screen, true);
    else
        screen->deleteLater();
}
