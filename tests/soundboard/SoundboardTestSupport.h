/*
 * Provides the fixture that runs the real start-up chain of three scenes and the helpers for
 * acting on the result. SetUp first fills the process-wide state (analytics, audio output, clips,
 * component types), then writes the configuration and loads the first scene, and steps until the
 * app exists. Tests then find objects by name, advance time in frames of 1/60 second and read
 * analytics events back from the temp folder. TearDown destroys the engine and resets the shared
 * state so that the next test starts fresh.
 */
#pragma once

#include "bootstrap/BootstrapTypes.h"
#include "bootstrap/SoundboardApp.h"
#include "bootstrap/SoundboardInit.h"
#include "platform/engine/Asset.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/audio/AudioChannel.h"
#include "platform/engine/audio/AudioClips.h"
#include "platform/engine/audio/AudioSystem.h"
#include "platform/engine/audio/NullAudioOutput.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/UiTypes.h"
#include "platform/sdk/AppAnalytics.h"
#include "platform/sdk/ProductAnalytics.h"
#include "soundboard/GameServices.h"
#include "soundboard/SoundboardTypes.h"
#include "support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace SoundboardTest {

using TempDir = TestSupport::TempDir;

// The app of the control tests: records what the navigation asks of it.
class TestApp final : public Tavrin::Soundboard::Framework::Bootstrap::SoundboardApp {
public:
    void StartGame(float seconds) override { started.push_back(seconds); }
    void FinishGame() override { ++finished; }
    std::vector<float> started;
    int finished = 0;
};

// Boots appbase -> framework -> the given game scene, with the analytics stand-ins writing to a temp
// folder and a silent audio output that records voices.
class ChainTest : public ::testing::Test {
protected:
    // Only stores the scene; it is loaded in SetUp. The scene has to bring an app component such
    // as TestApp, or the wait at the end of SetUp fails.
    explicit ChainTest(std::string gameScene) : gameScene(std::move(gameScene)) {}

    void SetUp() override {
        // The analytics instances are installed before any scene loads, so events sent during
        // start-up land in the temp folder too.
        Platform::Sdk::AnalyticsOptions options;
        options.Directory = data.Path();
        Platform::Sdk::ProductAnalytics::SetInstance(
            std::make_shared<Platform::Sdk::ProductAnalytics>(options));
        Platform::Sdk::AppAnalytics::SetInstance(std::make_shared<Platform::Sdk::AppAnalytics>(options));

        engine = std::make_unique<Platform::Runtime::Engine>();
        engine->SetAssetsRoot(data.Path());
        audio = Platform::Runtime::AudioSystem::InstallNullOutput();
        // These are the names scenes may use as clips. Each lasts 2 seconds, a length the looping
        // test relies on.
        for (const char* clip : {"tap", "loop", "end", "trackA", "trackB"}) {
            Platform::Runtime::AudioClips::Add(Platform::Runtime::AudioClip::CreateSilent(clip, 2.0f));
        }
        // Scenes name their components by type, so every type used has to be registered before the
        // first load.
        auto& registry = Platform::Runtime::ComponentRegistry::Global();
        Platform::Runtime::RegisterUiTypes(registry);
        Platform::Runtime::RegisterAudioTypes(registry);
        Tavrin::Base::Framework::Bootstrap::RegisterBootstrapTypes(
            registry, Platform::Runtime::AssetRegistry::Global());
        Tavrin::Soundboard::Framework::RegisterSoundboardTypes(registry);
        registry.Register<TestApp>("TestApp");

        // The two SceneToLoad values link the chain: appbase leads to framework, and framework to
        // game. The stream is a temporary that closes at the end of the statement, so the file is
        // complete before loading starts.
        std::filesystem::create_directories(data.Path() / "Resources");
        std::ofstream(data.Path() / "Resources" / "configReference.json")
            << R"({"type": "SoundboardConfigReference",
            "fields": {"AppBaseConfig": {"fields": {"SceneToLoad": "framework", "ProductAnalyticsApiKey": "k"}},
                       "SoundboardConfig": {"fields": {"SceneToLoad": "game"}}}})";
        auto& scenes = engine->Scenes();
        scenes.SetBuildList({"appbase", "framework", "game"});
        scenes.AddSceneSource("appbase",
                              R"({"objects": [{"name": "Boot", "components": [{"type": "BaseInit"}]}]})");
        scenes.AddSceneSource(
            "framework", R"({"objects": [{"name": "Init", "components": [{"type": "SoundboardInit"}]}]})");
        scenes.AddSceneSource("game", gameScene);
        scenes.LoadScene("appbase");
        // The chain needs some frames to load. The app is looked for before each step, so the loop
        // stops at the earliest frame that has it, and gives up after 10.
        for (int i = 0; i < 10 && !Tavrin::Soundboard::Framework::Bootstrap::SoundboardInit::SoundboardApp();
             ++i) {
            Step();
        }
        ASSERT_TRUE(Tavrin::Soundboard::Framework::Bootstrap::SoundboardInit::SoundboardApp())
            << "the chain did not load";
    }

    void TearDown() override {
        // The engine goes first, so its objects are torn down while the clips and analytics
        // instances are still in place.
        engine.reset();
        Platform::Runtime::AudioClips::Clear();
        Platform::Sdk::ProductAnalytics::SetInstance(nullptr);
        Platform::Sdk::AppAnalytics::SetInstance(nullptr);
        Tavrin::Soundboard::Framework::Navigation::GameServices::Current() = {};
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            engine->Step(1.0 / 60.0);
        }
    }
    // Adding 0.5 before the truncating cast rounds to the nearest frame: 3.0 seconds gives 180.5,
    // cut to 180. Without it a product just under a whole number would lose a frame.
    void StepSeconds(double seconds) { Step(static_cast<int>(seconds * 60.0 + 0.5)); }

    // Goes through the scenes in index order and returns the first match; an empty reference means
    // no scene has the name.
    Platform::Runtime::Ref<Platform::Runtime::SceneObject> Find(const std::string& name) const {
        auto& scenes = engine->Scenes();
        for (int i = 0; i < scenes.SceneCount(); ++i) {
            if (auto found = scenes.GetSceneAt(i).FindObject(name)) {
                return found;
            }
        }
        return {};
    }
    template <class T>
    Platform::Runtime::Ref<T> Get(const std::string& name) const {
        auto object = Find(name);
        return object ? object->GetComponent<T>() : Platform::Runtime::Ref<T>();
    }
    // The name must belong to an object that carries a Button, because the reference is
    // dereferenced directly. Use Get where absence is possible.
    Platform::Runtime::Button& ButtonOf(const std::string& name) const {
        return *Get<Platform::Runtime::Button>(name);
    }
    Platform::Runtime::Slider& SliderOf(const std::string& name) const {
        return *Get<Platform::Runtime::Slider>(name);
    }

    // Every event line of one analytics file, parsed.
    std::vector<nlohmann::json> Events(const char* file) const {
        std::vector<nlohmann::json> events;
        // A file that does not exist yet yields no lines and so an empty list, whereas a line that
        // is not valid JSON throws.
        std::ifstream in(data.Path() / file);
        for (std::string line; std::getline(in, line);) {
            events.push_back(nlohmann::json::parse(line));
        }
        return events;
    }
    // Reads the file anew on each call, so events written since the last call are included. File
    // order is kept, which makes back() the latest.
    std::vector<nlohmann::json> Named(const char* file, const std::string& event) const {
        std::vector<nlohmann::json> found;
        for (auto& e : Events(file)) {
            if (e["event"] == event) {
                found.push_back(e);
            }
        }
        return found;
    }

    // Declared first and therefore destroyed last, so the folder outlives the other members.
    TempDir data;
    std::string gameScene;
    Platform::Runtime::ScopedLogCapture capture;
    std::unique_ptr<Platform::Runtime::Engine> engine;
    std::shared_ptr<Platform::Runtime::NullAudioOutput> audio;
};

} // namespace SoundboardTest
