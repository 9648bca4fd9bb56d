// Scroll views that fill a screen laid out under the bars start below the navigation
// bar and end above the tab bar, as the phone insets them; the platform does this for
// web views only, so the menu screens ask for it here.
#pragma once

class ScrollView;
class ViewController;

class BarInsets
{
public:
    // Insets the scroll view by the bars that cover the screen now; the content goes
    // back to its top only when the insets change.
    static void insetBelowBars(ViewController *screen, ScrollView *scrollView);
};
