// Internal: the one ticker behind every animation of the widgets. It runs a repeating
// foundation Timer at 60 Hz while anything animates, so that the virtual clock of the
// tests drives animations like any other timer.
#pragma once

#include <QtGlobal>
#include <functional>

class Animator
{
public:
    // A tick gets the clock in milliseconds and answers whether it wants more ticks.
    using Tick = std::function<bool(qint64 nowMs)>;

    static qint64 nowMs();
    // Returns an id for cancel(); the first tick comes one frame from now.
    static int add(Tick tick);
    static void cancel(int id);
    static bool isRunning(int id);
    static int count();
};
