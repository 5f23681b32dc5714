/*
 * Builds the surroundings a game runs in: the locked data folder, log sinks, preferences,
 * analytics, component types, the engine and the services connected to it. The order in the
 * constructor matters, because the lock must come before the files it guards and the sinks before
 * the warnings held back for them. Much of the result is process-wide state, such as the log sinks
 * and the preferences store, and not just fields of the object. Boot() then loads the first scene,
 * and the destructor drops the engine and puts the earlier sinks back.
 */
#include "app/PlayerRuntime.h"

#include "app/AssetsFolder.h"
#include "app/ServiceWiring.h"
#include "bootstrap/BootstrapTypes.h"
#include "platform/engine/Application.h"
#include "platform/engine/Asset.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/animation/Animator.h"
#include "platform/engine/audio/AudioChannel.h"
#include "platform/engine/audio/AudioSystem.h"
#include "platform/engine/ui/UiTypes.h"
#include "platform/sdk/AppAnalytics.h"
#include "platform/sdk/ProductAnalytics.h"
#include "settings/SettingsTypes.h"
#include "soundboard/SoundboardTypes.h"

#include <string>

namespace Tavrin::Zimble::App {

namespace Runtime = Platform::Runtime;

namespace {

// stderr without the analytics echo: a player in a window does not want every event in the terminal.
class QuietAnalyticsSink final : public Runtime::ILogSink {
public:
    void Write(Runtime::LogLevel level, std::string_view message) override {
        // Only Info lines are dropped; a warning or error that begins with the same words still
        // reaches the terminal.
        if (level == Runtime::LogLevel::Info && message.starts_with(AnalyticsEcho)) {
            return;
        }
        terminal.Write(level, message);
    }

private:
    // Has to match the start of the logged event line exactly, the blank at the end included, or
    // the filter stops working.
    static constexpr std::string_view AnalyticsEcho = "Product analytics event ";
    Runtime::StderrLogSink terminal;
};

} // namespace

// Carries over what the command line decides; PlayerMain() sets TargetPlatform afterwards. The
// seed also goes to the driver there, so one -seed value feeds both.
RuntimeOptions RuntimeOptionsFor(const PlayerOptions& player) {
    RuntimeOptions options;
    options.DataDir = player.DataDir;
    options.PrefsFile = player.PrefsFile;
    options.EchoAnalytics = player.EchoAnalytics;
    options.StandIns.RemoteConfigAddress = player.RemoteConfig;
    options.StandIns.AdFill = player.AdFill;
    options.StandIns.AdLatencySeconds = player.AdLatency;
    options.StandIns.CloudStatus = player.CloudStatus;
    options.StandIns.Seed = player.Seed;
    return options;
}

PlayerRuntime::PlayerRuntime(RuntimeOptions runtimeOptions) : options(std::move(runtimeOptions)) {
    // One player per data folder, taken before anything in it is read or written.
    std::string openProblem;
    const auto dataFolder = Platform::Files::Folder::Open(options.DataDir, openProblem, true, true);
    // Problems are held as text until the new sinks are set; logged at once, they would miss the
    // log file.
    std::string lockProblem;
    if (dataFolder.IsOpen()) {
        lock = std::make_unique<Platform::Files::FolderLock>(dataFolder, LockFile);
        // Throwing here comes before the log sinks or other process-wide settings are changed.
        // That matters because the destructor does not run for an object whose constructor throws,
        // so nothing would put them back.
        if (lock->IsBusy()) {
            const pid_t holder = lock->Holder();
            throw DataFolderInUse("the data folder " + options.DataDir.string() +
                                  " is in use by another player" +
                                  (holder > 0 ? " (process " + std::to_string(holder) + ")" : std::string()) +
                                  "; give this one its own with -data DIR");
        }
        // Neither busy nor held means that locking itself failed; the run goes on and warns about
        // it later.
        if (!lock->IsHeld()) {
            lockProblem = "its lock file " + lock->Problem();
        }
    }
    // The reason a folder cannot be made is said once (every file in it then fails to open with a
    // "No such file or directory" that hides it).
    std::string folderProblem;
    for (const auto& folder : {options.DataDir, AnalyticsDir()}) {
        std::error_code error;
        // create_directories also returns false for a folder that already exists, so the error
        // code has to tell the two cases apart.
        if (!std::filesystem::create_directories(folder, error) && error && folderProblem.empty()) {
            folderProblem = "Cannot create the data folder " + folder.string() + ": " + error.message() +
                            "; this run keeps no prefs, analytics or log there";
        }
    }
    if (!dataFolder.IsOpen() && folderProblem.empty()) {
        lockProblem = "it " + openProblem;
    }

    previousSinks = Runtime::Log::Sinks();
    std::vector<std::shared_ptr<Runtime::ILogSink>> sinks;
    if (options.LogToStderr) {
        if (options.EchoAnalytics) {
            sinks.push_back(std::make_shared<Runtime::StderrLogSink>());
        } else {
            sinks.push_back(std::make_shared<QuietAnalyticsSink>());
        }
    }
    auto file = std::make_shared<Runtime::FileLogSink>(LogFile().string());
    // Taken from the local pointer because fileSink stays empty when the file did not open, and
    // the warning below needs the reason.
    const std::string logProblem = file->Problem();
    if (file->IsOpen()) {
        fileSink = file;
        sinks.push_back(fileSink);
    }
    for (const auto& sink : previousSinks) {
        // Keep what a test installed (a capturing sink), drop the default stderr sink.
        if (!std::dynamic_pointer_cast<Runtime::StderrLogSink>(sink)) {
            sinks.push_back(sink);
        }
    }
    Runtime::Log::SetSinks(std::move(sinks));
    if (!folderProblem.empty()) {
        Runtime::Log::Warning(folderProblem);
    }
    if (!fileSink) {
        Runtime::Log::Warning("Cannot write the log file " + LogFile().string() + ": it " + logProblem);
    }
    if (!lockProblem.empty()) {
        Runtime::Log::Warning("Cannot lock the data folder " + options.DataDir.string() + " (" + lockProblem +
                              "); another player started on it could overwrite this one's files");
    }

    Runtime::Application::SetIdentifier(ApplicationIdentifier);
    Runtime::Application::SetPlatform(options.TargetPlatform);

    // A given preferences file replaces the whole path, so it may lie outside the data folder.
    const auto prefs = options.PrefsFile.empty() ? options.DataDir / "prefs.json" : options.PrefsFile;
    Runtime::PlayerPrefs::SetStore(std::make_shared<Runtime::FilePrefsStore>(prefs, options.StorageWritten));

    Platform::Sdk::AnalyticsOptions analytics;
    analytics.Directory = AnalyticsDir();
    analytics.WallClock = options.AnalyticsWallClock;
    analytics.Appended = options.StorageWritten;
    Platform::Sdk::ProductAnalytics::SetInstance(
        std::make_shared<Platform::Sdk::ProductAnalytics>(analytics));
    Platform::Sdk::AppAnalytics::SetInstance(std::make_shared<Platform::Sdk::AppAnalytics>(analytics));

    // A root set by the caller wins. The folder found is written back into options, where
    // PlayerMain() reads it through Options() to check it.
    if (options.AssetsRoot.empty()) {
        options.AssetsRoot = FindAssetsFolder();
    }
    engine = std::make_unique<Runtime::Engine>();
    engine->SetAssetsRoot(options.AssetsRoot);

    auto& components = Runtime::ComponentRegistry::Global();
    Runtime::RegisterUiTypes(components);
    Runtime::RegisterAudioTypes(components);
    Runtime::RegisterAnimationTypes(components, Runtime::AssetRegistry::Global());
    Base::Framework::Bootstrap::RegisterBootstrapTypes(components, Runtime::AssetRegistry::Global());
    Soundboard::Framework::RegisterSoundboardTypes(components);
    Base::Framework::Settings::RegisterSettingsTypes(components);

    // A copy, so that filling in the folder leaves the stored options as the caller gave them.
    auto standIns = options.StandIns;
    if (standIns.DataDir.empty()) {
        standIns.DataDir = options.DataDir;
    }
    ConnectServices(*engine, standIns);
}

PlayerRuntime::~PlayerRuntime() {
    // The engine goes while this run's sinks are still set, so anything logged during its shutdown
    // can still reach the log file.
    engine.reset();
    Runtime::Log::SetSinks(previousSinks);
}

void PlayerRuntime::Boot(const std::string& firstScene) {
    // No frame is stepped here; that is left to the loop that drives the engine.
    engine->Scenes().LoadScene(firstScene, Runtime::LoadSceneMode::Single);
}

} // namespace Tavrin::Zimble::App
