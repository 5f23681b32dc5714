// Whole-game costs against their baselines from the same run:
// - a frame of the game scene during play (music, two held loops, the countdown tween) against
//   an empty Step;
// - a stored-preference write (atomic and durable: temp file, fsync, rename) against a plain,
//   unsynchronised write of a file of the same size;
// - an analytics event appended as a JSON line against an fwrite of the same line.

#include "app/GameProbe.h"
#include "app/PlayerRuntime.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/sdk/AnalyticsOptions.h"
#include "platform/sdk/ProductAnalytics.h"
#include "soundboard/GameServices.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

using namespace Platform::Runtime;
using Tavrin::Zimble::App::GameProbe;
using Tavrin::Zimble::App::PlayerRuntime;
using Tavrin::Zimble::App::RuntimeOptions;
using Tavrin::Zimble::App::Screen;

namespace {

constexpr double Frame = 1.0 / 60.0;

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zimble-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        path = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    const std::filesystem::path& Path() const { return path; }

private:
    std::filesystem::path path;
};

// The game boots once per process, so one game stays up for every run of the game benchmark.
struct PlayingGame {
    TempDir data;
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

void BM_PrefsWrite(benchmark::State& state) {
    TempDir dir;
    FilePrefsStore store(dir.Path() / "prefs.json");
    // About what the game keeps: a session count, rate-us state, a few settings.
    store.Set("sc", 1);
    store.Set("rate_us_state", 0);
    store.Set("music_volume", 0.8f);
    store.Set("device", std::string("0123456789abcdef0123456789abcdef"));
    int i = 0;
    for (auto _ : state) {
        store.Set("sc", ++i);
    }
}
BENCHMARK(BM_PrefsWrite);

void BM_PrefsWrite_Baseline(benchmark::State& state) {
    TempDir dir;
    const auto reference = dir.Path() / "reference.json";
    {
        FilePrefsStore store(reference);
        store.Set("sc", 100000);
        store.Set("rate_us_state", 0);
        store.Set("music_volume", 0.8f);
        store.Set("device", std::string("0123456789abcdef0123456789abcdef"));
    }
    std::stringstream text;
    text << std::ifstream(reference).rdbuf();
    const std::string bytes = text.str();
    const auto path = dir.Path() / "plain.json";
    for (auto _ : state) {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
}
BENCHMARK(BM_PrefsWrite_Baseline);

Platform::Sdk::Properties EventProperties() {
    Platform::Sdk::Properties properties;
    properties.Set("sound_id", std::string("boing"));
    properties.Set("volume", 0.8f);
    properties.Set("pitch", 1.25f);
    properties.Set("count", 3);
    return properties;
}

Platform::Sdk::AnalyticsOptions Options(const std::filesystem::path& dir) {
    Platform::Sdk::AnalyticsOptions options;
    options.Directory = dir;
    options.GameClock = [] { return 12.5; };
    return options;
}

void BM_AnalyticsAppend(benchmark::State& state) {
    TempDir dir;
    Platform::Sdk::ProductAnalytics analytics(Options(dir.Path()));
    analytics.Initialize("bench-key");
    analytics.SetUserId("0123456789abcdef0123456789abcdef");
    const auto properties = EventProperties();
    for (auto _ : state) {
        analytics.LogEvent("Soundboard_PlaySound", properties);
    }
}
BENCHMARK(BM_AnalyticsAppend);

void BM_AnalyticsAppend_Baseline(benchmark::State& state) {
    TempDir dir;
    std::string line;
    {
        Platform::Sdk::ProductAnalytics analytics(Options(dir.Path()));
        analytics.Initialize("bench-key");
        analytics.SetUserId("0123456789abcdef0123456789abcdef");
        analytics.LogEvent("Soundboard_PlaySound", EventProperties());
        std::ifstream in(analytics.FilePath());
        std::getline(in, line);
        line += '\n';
    }
    std::FILE* file = std::fopen((dir.Path() / "plain.jsonl").c_str(), "ab");
    for (auto _ : state) {
        std::fwrite(line.data(), 1, line.size(), file);
    }
    std::fclose(file);
}
BENCHMARK(BM_AnalyticsAppend_Baseline);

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
