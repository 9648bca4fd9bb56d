// For the start-up benchmark: with VEROLT_FIRST_FRAME_PROBE set, the process prints one
// line when its first window has painted (with whether the web engine is mapped), then
// ends at once: what the app does after its first frame (the work that waited for it,
// the store opened at exit) is not start-up, and an outside measure of the run (its
// peak resident memory) must see start-up only. Without it, nothing is installed.
#pragma once

class FirstFrameProbe
{
public:
    // Installs the probe on the application when the environment asks for it.
    static void installIfRequested();
};
