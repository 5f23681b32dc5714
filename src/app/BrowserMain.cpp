// The Zimble player in a browser page: the same runtime and game as the desktop player, drawn and
// heard by the browser front end. The page passes a few player options from its address
// (?remote-config=URL&ad-fill=F...) as arguments; the data folder is the page's /data, kept in
// IndexedDB across visits.
#include "app/AdsWiring.h"
#include "app/BackButton.h"
#include "app/PlayerOptions.h"
#include "app/PlayerRuntime.h"
#include "app/PopupsWiring.h"
#include "platform/browser/PageFrontend.h"
#include "platform/engine/Application.h"

#include <array>
#include <emscripten.h>
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

// clang-format off
// This browser's own player id, made by the page on its first visit and kept in the data folder.
EM_JS(void, zimble_page_device_id, (char* out, int size), { stringToUTF8(Module.zimblePage.deviceId(), out, size); });
// A file of the data folder changed: the page copies the folder to IndexedDB (coalesced).
EM_JS(void, zimble_page_request_save, (), { Module.zimblePage.requestSave(); });
// clang-format on

int main(int argc, char** argv) {
    using namespace Tavrin::Zimble::App;
    PlayerOptions options;
    try {
        options = ParsePlayerOptions(std::vector<std::string>(argv, argv + argc));
    } catch (const UsageError& e) {
        std::cerr << "zimble: " << e.what() << " (ignored: playing with the defaults)\n";
    }

    RuntimeOptions runtimeOptions = RuntimeOptionsFor(options);
    runtimeOptions.DataDir = "/data";
    runtimeOptions.PrefsFile.clear();
    runtimeOptions.AssetsRoot = "/assets";
    runtimeOptions.EchoAnalytics = true;
    // The phone the page plays as: the same target as the desktop player (zimble).
    runtimeOptions.TargetPlatform = Platform::Runtime::RuntimePlatform::Android;
    // Every prefs write and analytics line is in IndexedDB moments later, not on a timer: a phone
    // player closes the tab right after a game.
    runtimeOptions.StorageWritten = [] { zimble_page_request_save(); };
    // A machine id hash would make every browser the same player.
    std::array<char, 64> deviceId{};
    zimble_page_device_id(deviceId.data(), static_cast<int>(deviceId.size()));
    Platform::Runtime::SystemInfo::SetDeviceUniqueIdentifierOverride(std::string(deviceId.data()));
    try {
        // Lives as long as the page.
        auto* runtime = new PlayerRuntime(runtimeOptions);
        runtime->Boot();
        Platform::Browser::PageOptions page;
        page.Overlays = WindowOverlays();
        page.Overlays.push_back(MakePopupOverlaySource());
        page.Back = [back = std::make_shared<BackButton>(runtime->Engine())] { return back->Press(); };
        Platform::Browser::RunInPage(runtime->Engine(), std::move(page));
    } catch (const std::exception& e) {
        std::cerr << "zimble: error: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
