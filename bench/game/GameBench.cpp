// A frame of the game scene during play (music, two held loops, the countdown tween) against an
// empty Step from the same run. Storage costs (prefs, analytics) are in bench/storage.

#include "app/GameProbe.h"
#include "app/PlayerRuntime.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "soundboard/GameServices.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

using namespace Platform::Runtime;
using Tavrin::Zimble::App::GameProbe;
using Tavrin::Zimble::App::PlayerRuntime;
using Tavrin::Zimble::App::RuntimeOptions;
using Tavrin::Zimble::App::Screen;

namespace {

constexpr double Frame = 1.0 / 60.0;

// The game boots once per process, so one game stays up for every run of the game benchmark.
struct PlayingGame {
    TestSupport::TempDir data{"zimble-bench"};
    std::unique_ptr<PlayerRuntime> runtime;
    std::unique_ptr<GameProbe> probe;
};
std::unique_ptr<PlayingGame> game;

bool StepUntil(PlayingGame& g, Screen screen, double seconds) {
    auto& engine = g.runtime->Engine();
    const double until = engine.Clock().Time() + seconds;
    while (engine.Clock().Time() < until) {
        engine.Step(Frame);
        if (g.probe->Current() == screen) {
            return true;
        }
    }
    return false;
}

PlayingGame& Game() {
    if (game) {
        return *game;
    }
    game = std::make_unique<PlayingGame>();
    RuntimeOptions options;
    options.DataDir = game->data.Path();
    const char* source = std::getenv("ZIMBLE_SOURCE_DIR");
    options.AssetsRoot = std::filesystem::path(source ? source : ZIMBLE_SOURCE_ROOT) / "assets";
    options.LogToStderr = false;
    game->runtime = std::make_unique<PlayerRuntime>(options);
    game->probe = std::make_unique<GameProbe>(game->runtime->Engine());
    // A game long enough that every measured frame is one of play, with the countdown running.
    auto& services = Tavrin::Soundboard::Framework::Navigation::GameServices::Current();
    auto remote = services.GetConfigValue;
    services.GetConfigValue = [remote](const std::string& key) {
        return key == "config_gameplay_seconds" ? std::string("100000")
               : remote                         ? remote(key)
                                                : std::string();
    };
    game->runtime->Boot();
    if (!StepUntil(*game, Screen::StartMenu, 60) || !game->probe->Click("StartButton") ||
        !StepUntil(*game, Screen::Game, 60)) {
        throw std::runtime_error("the game did not start");
    }
    // Music playing, both long sounds held down, a one-shot and a slider moved.
    for (const char* press : {"Long_hum", "Long_siren"}) {
        game->probe->Press(press);
    }
    game->probe->Click("Music_groove");
    game->probe->Click("Sound_boing");
    game->probe->Slide("MusicPitchSlider", 0.7f);
    game->runtime->Engine().Step(Frame);
    return *game;
}

void BM_GameFrame_Baseline(benchmark::State& state) {
    if (game) {
        state.SkipWithError("runs before the game boots: one engine at a time");
        return;
    }
    Log::SetSinks({});
    Engine engine;
    for (auto _ : state) {
        engine.Step(Frame);
    }
}
BENCHMARK(BM_GameFrame_Baseline);

void BM_GameFrame(benchmark::State& state) {
    auto& g = Game();
    auto& engine = g.runtime->Engine();
    for (auto _ : state) {
        engine.Step(Frame);
    }
    if (g.probe->Current() != Screen::Game) {
        state.SkipWithError("the game ended during the measurement");
    }
}
BENCHMARK(BM_GameFrame);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    game.reset(); // the engine goes before the process-wide registries do
    return 0;
}
