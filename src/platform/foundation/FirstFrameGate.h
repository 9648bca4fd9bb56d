// Work the first frame does not show waits until the first window is drawn: the first
// request's network stack, the position service's plugins. The customer sees the app
// sooner, and nothing is dropped: the work runs, in order, as soon as the frame is up.
// The gate is open unless the app's first window holds it on its way to the screen (it
// opens when that window has painted, is hidden or goes, or after a second at most).
#pragma once

#include <functional>

class FirstFrameGate
{
public:
    static void hold();
    // Runs what waited, in the order it came, on the calling thread.
    static void open();
    static bool isOpen();
    // Runs work at once (on the calling thread) when the gate is open, else when it opens.
    static void whenOpen(std::function<void()> work);
};
