#include "app/FrontendRun.h"

#include "app/AdsWiring.h"
#include "app/BackButton.h"
#include "app/PopupsWiring.h"
#include "app/StartupWatch.h"
#include "platform/engine/Log.h"
#include "platform/sdk/AdNetwork.h"

#if ZIMBLE_HAS_FRONTEND
#include "platform/frontend/Frontend.h"
#include "platform/frontend/InputScript.h"
#endif

#include <cstdint>
#include <exception>
#include <iostream>

namespace Tavrin::Zimble::App {

#if ZIMBLE_HAS_FRONTEND

bool HasFrontend() {
    return true;
}

bool HasDisplay() {
    return Platform::Frontend::HasDisplay();
}

namespace {

namespace Frontend = Platform::Frontend;

// -headless -script: the script plays; it ends a second after its last step, or after the games.
int RunScriptHeadless(PlayerRuntime& runtime, const PlayerOptions& options, DriverOptions driver) {
    Frontend::OffscreenOptions run;
    run.Script = Frontend::InputScript::Load(options.Script);
    run.Overlays.push_back(MakeAdOverlaySource(Platform::Sdk::AdNetwork::Agent()));
    run.Overlays.push_back(MakePopupOverlaySource());
    // A second past the last step, or no end at all for a step too late to ever come: one past
    // the largest frame number would wrap to the first second.
    const std::uint64_t last = run.Script->LastFrame();
    run.MaxFrames = options.Autoplay || last > UINT64_MAX - 60 ? 0 : last + 60;
    driver.PressPlay = options.Autoplay;
    HeadlessDriver player(runtime, driver, std::cout);
    std::optional<int> result;
    run.AfterFrame = [&](std::uint64_t) { result = player.AfterStep(); };
    run.KeepRunning = [&] { return !result; };
    player.Begin();
    runtime.Boot();
    Frontend::RunOffscreen(runtime.Engine(), run);
    if (result.value_or(0) == 0) {
        player.PrintEnd();
    }
    return result.value_or(0);
}

int RunInWindow(PlayerRuntime& runtime, const PlayerOptions& options, DriverOptions driver) {
    Frontend::WindowOptions window;
    // The scripted player does not close ads: they close themselves then, as they do headless.
    window.Overlays = options.Autoplay
                          ? Frontend::OverlaySources{MakeAdOverlaySource(Platform::Sdk::AdNetwork::Agent())}
                          : WindowOverlays();
    window.Overlays.push_back(MakePopupOverlaySource());
    if (!options.Script.empty()) {
        window.Script = Frontend::InputScript::Load(options.Script);
    }
    // Must outlive the window loop, because the callback holds only a reference to it.
    BackButton back(runtime.Engine());
    window.OnBack = [&back] { return back.Press(); };

    // The scripted player plays in the window as it does headless, at the window's own pace; it
    // also stops a start-up that failed. Without it, broken assets stop the window all the same.
    std::optional<HeadlessDriver> player;
    std::optional<StartupWatch> startup;
    std::optional<int> result;
    // A requested number of games brings in the driver even without autoplay; it then counts along
    // while a person presses play.
    if (options.Autoplay || options.Games != 0) {
        driver.Mode = "window";
        driver.PressPlay = options.Autoplay;
        // The window does not wait for remote configuration before it starts, unlike a headless
        // run.
        driver.StartGate = nullptr;
        player.emplace(runtime, driver, std::cout);
        window.AfterFrame = [&](std::uint64_t) { result = player->AfterStep(); };
        player->Begin();
    } else {
        // Created before Boot, so that it is already watching when the boot scene loads.
        startup.emplace(runtime.Engine());
        window.AfterFrame = [&](std::uint64_t) {
            if (const auto failure = startup->Failure()) {
                std::cout << "Start-up failed: " << *failure << "\n";
                // Setting the result is what closes the window: the loop sees it through
                // KeepRunning.
                result = 1;
            }
        };
    }
    window.KeepRunning = [&] { return !result; };
    runtime.Boot();
    const int code = Frontend::RunWindowed(runtime.Engine(), window);
    // Tested before the general code check, so a missing display gets its own advice and exit code
    // 2 instead of the front end's raw value.
    if (code == Frontend::NoRealDisplay) {
        std::cerr << "zimble: no display answers at DISPLAY="
                  << (std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "")
                  << "; to play without a window: zimble -headless -autoplay\n";
        return 2;
    }
    // A failure of the front end itself outranks whatever the driver had reported by then.
    if (code != 0) {
        return code;
    }
    // There is a result only if the driver or the start-up watch ended the run. A window closed by
    // the user leaves it empty, prints no closing report and exits with 0.
    if (result) {
        if (player && *result == 0) {
            player->PrintEnd();
        }
        return *result;
    }
    return 0;
}

} // namespace

std::optional<int> RunWithFrontend(PlayerRuntime& runtime, const PlayerOptions& options,
                                   DriverOptions driver) {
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
            // A picture of a start-up that failed is no picture of the game. The watch is asked
            // after every frame, as in the window: asked once after a late frame, it would find
            // the time limit long past and call a start-up that succeeded a failure.
            StartupWatch startup(runtime.Engine());
            std::optional<std::string> failure;
            shot.KeepRunning = [&] {
                failure = startup.Failure();
                return !failure;
            };
            runtime.Boot();
            if (!Frontend::RenderScreenshot(runtime.Engine(), shot)) {
                std::cout << "Start-up failed: " << *failure << "\n";
                return 1;
            }
            std::cout << "Wrote " << options.Screenshot << " (frame " << options.Frames << ")\n";
            return 0;
        }
        if (options.Headless) {
            if (!options.Script.empty()) {
                return RunScriptHeadless(runtime, options, std::move(driver));
            }
            return std::nullopt;
        }
        return RunInWindow(runtime, options, std::move(driver));
    } catch (const std::exception& e) {
        // A script's or a picture's error quotes their content: escaped and cut.
        std::cerr << "zimble: " << Platform::Runtime::Log::Excerpt(e.what(), 1000) << "\n";
        return 1;
    }
}

#else

bool HasFrontend() {
    return false;
}

bool HasDisplay() {
    return false;
}

// Refuses only the options that cannot work without a front end, with exit code 2; for the rest
// the empty return hands the run back to the caller. If both options are given, the message names
// -script.
std::optional<int> RunWithFrontend(PlayerRuntime&, const PlayerOptions& options, DriverOptions) {
    if (!options.Screenshot.empty() || !options.Script.empty()) {
        std::cerr << "zimble: this build has no front end to run "
                  << (options.Script.empty() ? "-screenshot" : "-script") << " with\n";
        return 2;
    }
    return std::nullopt;
}

#endif

} // namespace Tavrin::Zimble::App
