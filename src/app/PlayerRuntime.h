#pragma once

#include "app/AdsWiring.h"
#include "app/PlayerOptions.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/files/FolderLock.h"
#include "platform/sdk/AnalyticsOptions.h"

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace Tavrin::Zimble::App {

struct RuntimeOptions {
    // prefs.json, analytics/*.jsonl and player.log go here.
    std::filesystem::path DataDir;
    // Empty: DataDir/prefs.json.
    std::filesystem::path PrefsFile;
    // Empty: FindAssetsFolder() ($ZIMBLE_ASSETS_DIR, then next to the executable).
    std::filesystem::path AssetsRoot;
    bool LogToStderr = true;
    // Whether the analytics stand-in's echo of every event reaches stderr (the log file has it anyway).
    bool EchoAnalytics = true;
    // Wall clock of the analytics lines (tests pin it); empty: the system clock.
    std::function<std::chrono::system_clock::time_point()> AnalyticsWallClock;
    // The ad network, remote configuration and cloud stand-ins (fill, latency, document address...);
    // an empty DataDir there means this DataDir.
    StandInOptions StandIns;
    // The device this player runs as (main.cpp sets it from the BuildEnv answers of its target).
    Platform::Runtime::RuntimePlatform TargetPlatform = Platform::Runtime::RuntimePlatform::Android;
    // Called after each prefs write and analytics line that reached the data folder; the page asks
    // the browser to keep the folder then. Empty: nothing (the desktop's files are kept already).
    std::function<void()> StorageWritten;
};

// The runtime options a player's own options name (data folder, prefs file, the stand-ins);
// what the player decides itself (platform, assets, hooks) stays at its default.
RuntimeOptions RuntimeOptionsFor(const PlayerOptions& options);

// Another player holds the data folder: two players on one folder would lose each other's writes.
class DataFolderInUse : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Everything the game needs around the engine: the registered types, stored preferences, the
// analytics stand-ins, the log sinks and the service connections. Main thread; one at a time.
class PlayerRuntime {
public:
    static constexpr const char* ApplicationIdentifier = "com.tavrin.zimble";
    static constexpr const char* BootScene = "appbase";

    // The lock file of the data folder, held while the runtime lives.
    static constexpr const char* LockFile = "player.lock";

    // Throws DataFolderInUse when another process holds the data folder.
    explicit PlayerRuntime(RuntimeOptions options);
    ~PlayerRuntime();
    PlayerRuntime(const PlayerRuntime&) = delete;
    PlayerRuntime& operator=(const PlayerRuntime&) = delete;

    Platform::Runtime::Engine& Engine() { return *engine; }
    const RuntimeOptions& Options() const { return options; }
    std::filesystem::path AnalyticsDir() const { return options.DataDir / "analytics"; }
    std::filesystem::path LogFile() const { return options.DataDir / "player.log"; }

    // Starts loading the first scene (the boot scene, or a game scene opened on its own); it loads
    // in the next frame.
    void Boot(const std::string& firstScene = BootScene);

private:
    RuntimeOptions options;
    std::unique_ptr<Platform::Files::FolderLock> lock;
    std::unique_ptr<Platform::Runtime::Engine> engine;
    std::shared_ptr<Platform::Runtime::ILogSink> fileSink;
    std::vector<std::shared_ptr<Platform::Runtime::ILogSink>> previousSinks;
};

} // namespace Tavrin::Zimble::App
