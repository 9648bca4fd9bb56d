// The main queue: work handed to the thread that owns every screen.
#pragma once

#include <functional>

class MainQueue
{
public:
    // Runs fn on the main thread's event loop, later, in posting order; also when
    // called from the main thread itself (never inline).
    static void async(std::function<void()> fn);
    static bool isMainThread();
};
