// For the start-up benchmark: with VEROLT_FIRST_FRAME_PROBE set, the process prints one
// line when its first window has painted (with whether the web engine is mapped), then
// quits. Without it, nothing is installed.
#pragma once

class FirstFrameProbe
{
public:
    // Installs the probe on the application when the environment asks for it.
    static void installIfRequested();
};
