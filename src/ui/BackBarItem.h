// The back button every pushed screen puts in place of the navigation bar's own.
#pragma once

#include <functional>

class ViewController;

class BackBarItem
{
public:
    // A 30 x 30 button with the back arrow as the screen's left bar item; a tap runs
    // action (the screen's handleBackItem).
    static void install(ViewController *screen, std::function<void()> action);
};
