/*
 * Runs the chain of scenes from boot scene to framework scene to game scene in a test engine and
 * checks what has been registered by the time the app-loaded signal fires. The scenes are small
 * JSON sources, and the config reference names which framework and game scene to load, so both
 * must be in place before the first LoadScene. The engine is then stepped to let the chain run.
 * Further cases cover a game scene that holds no app and a game scene opened without going through
 * the boot scene.
 */
#include "bootstrap/SoundboardInit.h"

#include "BootstrapTestSupport.h"
#include "bootstrap/BaseInit.h"
#include "bootstrap/SoundboardApp.h"
#include "bootstrap/SoundboardRemoteConfigDefaults.h"

using namespace Tavrin::Soundboard::Framework::Bootstrap;
using Platform::Runtime::LogLevel;

namespace {

// Empty game hooks are enough, because the tests only ask whether the app was found and
// registered.
class TestApp final : public SoundboardApp {
public:
    void StartGame(float) override {}
    void FinishGame() override {}
};

class FakeProvider final : public SoundboardServiceProvider {
public:
    std::shared_ptr<Tavrin::Base::Framework::RemoteConfig::Domain::DynamicConfigService>
    CreateDynamicConfigService(std::shared_ptr<SoundboardRemoteConfigDefaults> given) override {
        // Keeps the table it was handed so that the test can look at it after the boot. Returning
        // null means the chain test also covers a boot without a config service.
        defaults = std::move(given);
        return nullptr;
    }
    std::shared_ptr<SoundboardRemoteConfigDefaults> defaults;
};

constexpr const char* AppBase = R"({"objects": [{"name": "Boot", "components": [{"type": "BaseInit"}]}]})";
constexpr const char* Framework =
    R"({"objects": [{"name": "Init", "components": [{"type": "SoundboardInit"}]}]})";
constexpr const char* Game = R"({"objects": [{"name": "App", "components": [{"type": "TestApp"}]}]})";
constexpr const char* Empty = R"({"objects": [{"name": "Nothing"}]})";

class SoundboardChain : public BootstrapTest::EngineTest {
protected:
    void SetUp() override {
        // The game scene's JSON names its component by the string "TestApp", so the type has to be
        // registered under that name before the scene is loaded.
        Platform::Runtime::ComponentRegistry::Global().Register<TestApp>("TestApp");
        auto& scenes = engine->Scenes();
        // "appbase" and "AppBase" are listed as two different scenes, which the letter-case test
        // depends on.
        scenes.SetBuildList({"appbase", "framework", "game", "empty", "AppBase", "other"});
        scenes.AddSceneSource("appbase", AppBase);
        scenes.AddSceneSource("framework", Framework);
        scenes.AddSceneSource("game", Game);
        scenes.AddSceneSource("empty", Empty);
        scenes.AddSceneSource("AppBase", Empty);
        scenes.AddSceneSource("other", Empty);
        WriteConfig(BootstrapTest::ConfigReference("SoundboardConfigReference", "framework", "game"));
    }
    // The provider is set through a static call and does not belong to the engine, so it is
    // cleared here to keep one test's provider out of the next.
    void TearDown() override { SoundboardInit::SetServiceProvider(nullptr); }
};

} // namespace

TEST(SoundboardRemoteConfigDefaults, OneSharedTableWithTheGameLength) {
    const SoundboardRemoteConfigDefaults a;
    const SoundboardRemoteConfigDefaults b;
    // Comparing addresses, not contents, shows that separate objects share one table.
    EXPECT_EQ(&a.Get(), &b.Get());
    ASSERT_EQ(a.Get().Size(), 1u);
    const auto* value = a.Get().Find("config_gameplay_seconds");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(*value, Platform::Sdk::PropertyValue(std::int32_t{18}));
}

TEST_F(SoundboardChain, LoadsTheGameRegistersItsAppThenSignalsOnce) {
    auto provider = std::make_shared<FakeProvider>();
    SoundboardInit::SetServiceProvider(provider);
    int early = 0;
    bool appWasRegistered = false;
    bool gameWasLoaded = false;
    // Subscribes before anything is loaded and records the state from inside the callback.
    // Checking after the steps would show that the app was registered, but not that this came
    // before the signal.
    SoundboardInit::OnAppLoaded().Subscribe([&] {
        ++early;
        appWasRegistered = static_cast<bool>(SoundboardInit::SoundboardApp());
        gameWasLoaded = IsLoaded("game");
    });

    engine->Scenes().LoadScene("appbase");
    Steps(10);

    EXPECT_EQ(early, 1);
    EXPECT_TRUE(appWasRegistered) << "the app is in the registry before the signal";
    EXPECT_TRUE(gameWasLoaded);
    int late = 0;
    // No step follows this subscription, so the signal must be replayed during Subscribe itself.
    SoundboardInit::OnAppLoaded().Subscribe([&] { ++late; });
    EXPECT_EQ(late, 1) << "a late subscriber gets the one signal at once";

    const auto lines = capture->Messages(LogLevel::Info);
    std::vector<std::string> loads;
    for (const auto& line : lines) {
        // With a start position of 0, rfind can only match at the front of the line, which makes
        // it a prefix test.
        if (line.rfind("[INFO] Attempting to load scene: ", 0) == 0) {
            loads.push_back(line);
        }
    }
    // The boot scene is missing from this list because the test loads it directly through the
    // scene manager.
    EXPECT_EQ(loads, (std::vector<std::string>{"[INFO] Attempting to load scene: framework...",
                                               "[INFO] Attempting to load scene: game..."}));
    ASSERT_TRUE(SoundboardInit::SoundboardConfig());
    EXPECT_EQ(SoundboardInit::SoundboardConfig()->SceneToLoad, "game");
    EXPECT_EQ(SoundboardInit::AppBaseConfig(), Tavrin::Base::Framework::Bootstrap::BaseInit::AppBaseConfig());
    EXPECT_TRUE(SoundboardInit::SoundboardMetrics());
    ASSERT_TRUE(provider->defaults);
    EXPECT_EQ(provider->defaults->Get().Size(), 1u);
    EXPECT_TRUE(SoundboardInit::SoundboardApp().As<TestApp>());
}

TEST_F(SoundboardChain, AGameSceneWithoutAnAppFailsWithItsMessage) {
    // Replaces the config written by SetUp, so the chain now ends in a scene whose single object
    // has no components. It must happen before the boot scene loads.
    WriteConfig(BootstrapTest::ConfigReference("SoundboardConfigReference", "framework", "empty"));
    engine->Scenes().LoadScene("appbase");
    Steps(10);
    EXPECT_TRUE(IsLoaded("empty"));
    EXPECT_TRUE(capture->Contains(LogLevel::Error, "[ERROR] No `soundboardApp` found on scene! "));
    EXPECT_FALSE(SoundboardInit::SoundboardApp()) << "nothing of this engine was registered";
}

TEST_F(SoundboardChain, AGameSceneOpenedAlonePullsInTheBootScene) {
    const std::vector<std::vector<std::string>> cases = {
        {"game"},            // alone
        {"AppBase", "game"}, // letter case differs: not the boot scene
    };
    for (const auto& scenes : cases) {
        NewEngine();
        // Scene lists and sources belong to the engine, so a new engine needs the whole set-up
        // again before each case.
        SetUp();
        engine->Scenes().AddSceneSource("appbase",
                                        Empty); // the boot scene's own chain is not under test here
        for (std::size_t i = 0; i < scenes.size(); ++i) {
            // The first scene replaces whatever is open and later ones are added, so the second
            // case has "AppBase" and "game" open together.
            engine->Scenes().LoadScene(scenes[i], i == 0 ? Platform::Runtime::LoadSceneMode::Single
                                                         : Platform::Runtime::LoadSceneMode::Additive);
            Steps(1);
        }
        Steps(2);
        EXPECT_TRUE(IsLoaded("appbase")) << scenes.front();
        // A count of 1 shows that the boot scene took the place of the open scenes and was not
        // added beside them.
        EXPECT_EQ(engine->Scenes().SceneCount(), 1) << "single mode replaced " << scenes.front();
    }
}

TEST_F(SoundboardChain, AGameSceneBesideTheBootSceneLeavesItAlone) {
    engine->Scenes().AddSceneSource("appbase", Empty);
    // Loading "other" first puts the boot scene at index 1, so looking only at the first open
    // scene would miss it.
    engine->Scenes().LoadScene("other");
    engine->Scenes().LoadScene("appbase", Platform::Runtime::LoadSceneMode::Additive);
    Steps(1);
    engine->Scenes().LoadScene("game", Platform::Runtime::LoadSceneMode::Additive);
    Steps(3);
    // The three are "other", "appbase" and "game": nothing was replaced and the boot scene was not
    // loaded again.
    EXPECT_EQ(engine->Scenes().SceneCount(), 3);
    EXPECT_EQ(engine->Scenes().GetSceneAt(1).Name(), "appbase");
    EXPECT_TRUE(IsLoaded("game"));
}
