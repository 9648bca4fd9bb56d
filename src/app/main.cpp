#include "app/AppDelegate.h"
#include "app/FirstFrameProbe.h"
#include "config/Settings.h"
#include "platform/foundation/SystemLog.h"
#include "platform/ui/Application.h"

int main(int argc, char **argv)
{
    // The build's service keys never reach a log line.
    SystemLog::addSecret(MapKitKey);
    SystemLog::addSecret(GeocoderKey);
    return Application::ApplicationMain(argc, argv, [] {
        FirstFrameProbe::installIfRequested();
        return new AppDelegate();
    });
}
