// The Zimble player: reads its options, builds the runtime, then plays in a window or headless.
#include "app/PlayerMain.h"

#include "app/AssetsFolder.h"
#include "app/FrontendRun.h"
#include "app/HeadlessDriver.h"
#include "app/PlayerOptions.h"
#include "app/PlayerRuntime.h"
#include "app/PopupsWiring.h"
#include "platform/engine/Log.h"

#include <csignal>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace Tavrin::Zimble::App {

int PlayerMain(int argc, char** argv, Platform::Runtime::RuntimePlatform target) {
    const std::vector<std::string> commandLine(argv, argv + argc);
    const std::string program = argc > 0 ? argv[0] : "zimble";

    PlayerOptions options;
    try {
        options = ParsePlayerOptions(commandLine);
    } catch (const UsageError& e) {
        // The words are the user's own (escaped: they may hold a terminal's control sequences); the
        // options are one -help away.
        std::cerr << program << ": " << Platform::Runtime::Log::Excerpt(e.what()) << "\n"
                  << "Try '" << program << " -help' for the options.\n";
        return 2;
    }
    if (options.Help) {
        std::cout << UsageText(program);
        return 0;
    }
    if (options.Version) {
        std::cout << VersionText(
            program, target == Platform::Runtime::RuntimePlatform::IPhonePlayer ? "iOS" : "Android");
        return 0;
    }
    // Nobody would see the game: say so instead of playing to no one.
    if (!options.Headless && options.Screenshot.empty() && !HasDisplay()) {
        std::cerr << program << ": "
                  << (HasFrontend()
                          ? "no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set)"
                          : "this build has no window front end")
                  << "; to play without a window: " << program << " -headless -autoplay\n";
        return 2;
    }

    RuntimeOptions runtimeOptions = RuntimeOptionsFor(options);
    runtimeOptions.TargetPlatform = target;
    // A file-size limit makes a write fail with EFBIG, which the writers cut back, instead of
    // killing the player mid-line.
    std::signal(SIGXFSZ, SIG_IGN);
    std::optional<PlayerRuntime> built;
    try {
        built.emplace(runtimeOptions);
    } catch (const DataFolderInUse& busy) {
        std::cerr << program << ": " << busy.what() << "\n";
        return 2;
    }
    PlayerRuntime& runtime = *built;
    if (options.DataDir == WorkingFolderDataDir) {
        // Nothing says where a home is: the files land where the player was started, which nobody
        // would guess.
        std::error_code ignored;
        Platform::Runtime::Log::Warning(
            "Neither XDG_DATA_HOME nor HOME is set: prefs, analytics and player.log go to " +
            std::filesystem::absolute(WorkingFolderDataDir, ignored).string() +
            " in the current folder (-data DIR puts them elsewhere)");
    }
    if (const auto problem = AssetsFolderProblem(runtime.Options().AssetsRoot)) {
        Platform::Runtime::Log::Error(*problem);
        std::cout << "Start-up failed: " << *problem << "\n";
        return 1;
    }
    DriverOptions driver;
    driver.Autoplay = options.Autoplay;
    driver.Seed = options.Seed;
    driver.Games = options.Games;
    driver.RateUsAnswer = ParseRateAnswer(options.RateAnswer).value_or(RateAnswer::None);
    driver.StartGate = RemoteConfigSettled(runtimeOptions.StandIns);
    if (const auto code = RunWithFrontend(runtime, options, driver)) {
        return *code;
    }
    HeadlessDriver player(runtime, driver, std::cout);
    return player.Run();
}

} // namespace Tavrin::Zimble::App
