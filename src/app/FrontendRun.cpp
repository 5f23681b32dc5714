#include "app/FrontendRun.h"

#include "app/AdsWiring.h"
#include "app/PopupsWiring.h"
#include "app/StartupWatch.h"
#include "platform/sdk/AdNetwork.h"

#if ZIMBLE_HAS_FRONTEND
#include "platform/frontend/Frontend.h"
#include "platform/frontend/InputScript.h"
#endif

#include <exception>
#include <iostream>

namespace Tavrin::Zimble::App {

#if ZIMBLE_HAS_FRONTEND

bool HasFrontend() {
    return true;
}

std::optional<int> RunWithFrontend(PlayerRuntime& runtime, const PlayerOptions& options) {
    namespace Frontend = Platform::Frontend;
    try {
        if (!options.Screenshot.empty()) {
            Frontend::ScreenshotOptions shot;
            shot.Output = options.Screenshot;
            shot.Frames = static_cast<std::uint64_t>(options.Frames);
            shot.Overlays.push_back(MakeAdOverlaySource(Platform::Sdk::AdNetwork::Agent()));
            shot.Overlays.push_back(MakePopupOverlaySource());
            if (!options.Script.empty()) {
                shot.Script = Frontend::InputScript::Load(options.Script);
            }
            runtime.Boot();
            Frontend::RenderScreenshot(runtime.Engine(), shot);
            std::cout << "Wrote " << options.Screenshot << " (frame " << options.Frames << ")\n";
            return 0;
        }
        if (options.Headless || !Frontend::HasDisplay()) {
            return std::nullopt;
        }
        Frontend::WindowOptions window;
        window.Overlays = WindowOverlays();
        window.Overlays.push_back(MakePopupOverlaySource());
        if (!options.Script.empty()) {
            window.Script = Frontend::InputScript::Load(options.Script);
        }
        // Broken assets stop the window too, with the same message as headless.
        StartupWatch startup(runtime.Engine());
        std::optional<std::string> failure;
        window.KeepRunning = [&startup, &failure, next = std::move(window.KeepRunning)] {
            failure = startup.Failure();
            return !failure && (!next || next());
        };
        runtime.Boot();
        const int code = Frontend::RunWindowed(runtime.Engine(), window);
        if (failure) {
            std::cout << "Start-up failed: " << *failure << "\n";
            return 1;
        }
        return code;
    } catch (const std::exception& e) {
        std::cerr << "zimble: " << e.what() << "\n";
        return 1;
    }
}

#else

bool HasFrontend() {
    return false;
}

std::optional<int> RunWithFrontend(PlayerRuntime&, const PlayerOptions& options) {
    if (!options.Screenshot.empty()) {
        std::cerr << "zimble: this build has no front end to draw a screenshot with\n";
        return 1;
    }
    return std::nullopt;
}

#endif

} // namespace Tavrin::Zimble::App
