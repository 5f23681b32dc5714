// The Zimble player: reads its options, builds the runtime, then plays in a window or headless.
#include "app/AssetsFolder.h"
#include "app/FrontendRun.h"
#include "app/HeadlessDriver.h"
#include "app/PlayerOptions.h"
#include "app/PlayerRuntime.h"
#include "app/PopupsWiring.h"
#include "bootstrap/BuildEnv.h"
#include "platform/engine/Log.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    using namespace Tavrin::Zimble::App;
    const std::vector<std::string> commandLine(argv, argv + argc);
    const std::string program = argc > 0 ? argv[0] : "zimble";

    PlayerOptions options;
    try {
        options = ParsePlayerOptions(commandLine);
    } catch (const UsageError& e) {
        std::cerr << program << ": " << e.what() << "\n" << UsageText(program);
        return 2;
    }
    using Tavrin::Base::Utils::BuildEnv;
    if (options.Help) {
        std::cout << UsageText(program);
        return 0;
    }
    if (options.Version) {
        std::cout << VersionText(program, BuildEnv::IsIos() ? "iOS" : "Android");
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
    // Fixed when this executable is built: zimble is the Android target, zimble-ios the iOS one.
    runtimeOptions.TargetPlatform = BuildEnv::IsAndroid() ? Platform::Runtime::RuntimePlatform::Android
                                    : BuildEnv::IsIos()   ? Platform::Runtime::RuntimePlatform::IPhonePlayer
                                                          : Platform::Runtime::RuntimePlatform::LinuxEditor;
    PlayerRuntime runtime(runtimeOptions);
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
