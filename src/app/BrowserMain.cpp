// The Zimble player in a browser page: the same runtime and game as the desktop player, drawn and
// heard by the browser front end. The page passes a few player options from its address
// (?remote-config=URL&ad-fill=F...) as arguments; the data folder is the page's /data, kept in
// IndexedDB across visits.
#include "app/AdsWiring.h"
#include "app/PlayerOptions.h"
#include "app/PlayerRuntime.h"
#include "app/PopupsWiring.h"
#include "platform/browser/PageFrontend.h"

#include <exception>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    using namespace Tavrin::Zimble::App;
    PlayerOptions options;
    try {
        options = ParsePlayerOptions(std::vector<std::string>(argv, argv + argc));
    } catch (const UsageError& e) {
        std::cerr << "zimble: " << e.what() << " (ignored: playing with the defaults)\n";
    }

    RuntimeOptions runtimeOptions;
    runtimeOptions.DataDir = "/data";
    runtimeOptions.AssetsRoot = "/assets";
    runtimeOptions.StandIns.RemoteConfigAddress = options.RemoteConfig;
    runtimeOptions.StandIns.AdFill = options.AdFill;
    runtimeOptions.StandIns.AdLatencySeconds = options.AdLatency;
    runtimeOptions.StandIns.CloudStatus = options.CloudStatus;
    runtimeOptions.StandIns.Seed = options.Seed;
    // The phone the page plays as: the same target as the desktop player (zimble).
    runtimeOptions.TargetPlatform = Platform::Runtime::RuntimePlatform::Android;
    try {
        // Lives as long as the page.
        auto* runtime = new PlayerRuntime(runtimeOptions);
        runtime->Boot();
        Platform::Browser::PageOptions page;
        page.Overlays = WindowOverlays();
        page.Overlays.push_back(MakePopupOverlaySource());
        Platform::Browser::RunInPage(runtime->Engine(), std::move(page));
    } catch (const std::exception& e) {
        std::cerr << "zimble: error: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
