#pragma once

#include "app/GameProbe.h"
#include "app/PlayerRuntime.h"
#include "bootstrap/SoundboardInit.h"
#include "support/TempDir.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace E2e {

using TempDir = TestSupport::TempDir;

inline std::filesystem::path SourceAssets() {
    const char* source = std::getenv("ZIMBLE_SOURCE_DIR");
    return std::filesystem::path(source ? source : ".") / "assets";
}

inline std::vector<nlohmann::json> ReadEvents(const std::filesystem::path& file) {
    std::vector<nlohmann::json> events;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        events.push_back(nlohmann::json::parse(line));
    }
    return events;
}

inline std::vector<nlohmann::json> Named(const std::vector<nlohmann::json>& events, const std::string& name) {
    std::vector<nlohmann::json> found;
    for (const auto& e : events) {
        if (e["event"] == name) {
            found.push_back(e);
        }
    }
    return found;
}

// The shipped game in this process, driven through the UI model at 60 frames a second. Each test
// boots its own engine, so tests share nothing but the process.
class GameTest : public ::testing::Test {
protected:
    void SetUp() override { Start(); }

    // The player quitting and starting again in this process: a new engine over the same data.
    void Restart() {
        probe.reset();
        runtime.reset();
        Start();
    }

    void Start() {
        Tavrin::Zimble::App::RuntimeOptions options;
        options.DataDir = data.Path();
        options.AssetsRoot = SourceAssets();
        options.LogToStderr = false;
        // One clock for both analytics files: every line gets the next second, so the two files
        // can be merged back into the order the events were reported in.
        options.AnalyticsWallClock = [this] {
            return std::chrono::system_clock::time_point(std::chrono::seconds(1900000000 + ++ticks));
        };
        runtime = std::make_unique<Tavrin::Zimble::App::PlayerRuntime>(options);
        probe = std::make_unique<Tavrin::Zimble::App::GameProbe>(runtime->Engine());
    }

    void TearDown() override {
        probe.reset();
        runtime.reset();
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            runtime->Engine().Step(1.0 / 60.0);
        }
    }
    void StepSeconds(double seconds) { Step(static_cast<int>(seconds * 60.0 + 0.5)); }

    // Steps until the screen shows (at most `seconds` of game time).
    bool WaitFor(Tavrin::Zimble::App::Screen screen, double seconds = 30.0) {
        for (int i = 0; i < static_cast<int>(seconds * 60.0); ++i) {
            if (probe->Current() == screen) {
                return true;
            }
            Step();
        }
        return probe->Current() == screen;
    }

    std::vector<nlohmann::json> Product() const {
        return ReadEvents(data.Path() / "analytics" / "product.jsonl");
    }
    std::vector<nlohmann::json> App() const { return ReadEvents(data.Path() / "analytics" / "app.jsonl"); }

    TempDir data;
    Platform::Runtime::ScopedLogCapture capture;
    std::unique_ptr<Tavrin::Zimble::App::PlayerRuntime> runtime;
    std::unique_ptr<Tavrin::Zimble::App::GameProbe> probe;
    long long ticks = 0;
};

} // namespace E2e
