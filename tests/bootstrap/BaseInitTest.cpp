/*
 * Runs the boot scene in a real engine and checks what BaseInit does frame by frame: it reads the
 * settings, builds the services through a provider, then loads the next scene additively. The
 * fixture installs a recording provider in BaseInit's static slot before a scene loads, and the
 * tests compare the provider's records with BaseInit's accessors and the captured log. Because the
 * slot is static, it is cleared after each test.
 */
#include "bootstrap/BaseInit.h"

#include "BootstrapTestSupport.h"
#include "metrics/AppAnalyticsMetricsAdapter.h"
#include "metrics/BaseMetrics.h"
#include "metrics/ProductAnalyticsMetricsAdapter.h"
#include "platform/rx/Subject.h"
#include "platform/sdk/ProductAnalytics.h"

#include <fstream>

using Platform::Runtime::LogLevel;
using Tavrin::Base::Framework::Bootstrap::BaseInit;
using Tavrin::Base::Framework::Bootstrap::BaseServiceProvider;

namespace {

// The boot scene holds just the component under test; the scene chained after it needs only to
// exist under a name.
constexpr const char* AppBase = R"({"objects": [{"name": "Boot", "components": [{"type": "BaseInit"}]}]})";
constexpr const char* Next = R"({"objects": [{"name": "Marker"}]})";

// Records what BaseInit passes in and how often it asks, and returns null services so that no ad
// or cloud code runs. The debug subject is the one live part: a test pushes text into it to
// imitate the ad side.
class FakeProvider final : public BaseServiceProvider {
public:
    AdServices CreateAds(
        const std::shared_ptr<Tavrin::Base::Framework::Config::AppBaseConfig>& config,
        const std::shared_ptr<Tavrin::Base::Framework::Metrics::Domain::BaseMetrics>& metrics) override {
        ++adsCreated;
        seenConfig = config;
        seenMetrics = metrics;
        return {nullptr, debug};
    }
    std::shared_ptr<Tavrin::Base::Framework::Cloud::Infrastructure::CloudAppAdapter>
    CreateCloudApp() override {
        ++cloudCreated;
        return nullptr;
    }
    void OnApplicationPause(bool isPaused) override { pauses.push_back(isPaused); }

    int adsCreated = 0;
    int cloudCreated = 0;
    std::shared_ptr<Tavrin::Base::Framework::Config::AppBaseConfig> seenConfig;
    std::shared_ptr<Tavrin::Base::Framework::Metrics::Domain::BaseMetrics> seenMetrics;
    std::vector<bool> pauses;
    Platform::Rx::Subject<std::string> debug;
};

class BaseInitChain : public BootstrapTest::EngineTest {
protected:
    // Works on the current engine, so a test that replaces the engine must call this again: the
    // build list and scene sources belong to the old one. Each call also installs a new provider
    // whose counters start at zero.
    void SetUp() override {
        engine->Scenes().SetBuildList({"appbase", "next"});
        engine->Scenes().AddSceneSource("appbase", AppBase);
        engine->Scenes().AddSceneSource("next", Next);
        provider = std::make_shared<FakeProvider>();
        BaseInit::SetServiceProvider(provider);
    }
    void TearDown() override { BaseInit::SetServiceProvider(nullptr); }

    // Counts attempts to load, not completed loads; the message is logged even for a scene the
    // engine then refuses.
    int LoadLines() { return capture->Count(LogLevel::Info, "[INFO] Attempting to load scene: "); }

    std::shared_ptr<FakeProvider> provider;
};

} // namespace

// Three frames matter here: the first creates the boot scene and its services, the second logs and
// requests the load, the third has the new scene in place.
TEST_F(BaseInitChain, BuildsTheServicesThenLoadsTheNextSceneOneFrameLater) {
    WriteConfig(BootstrapTest::ConfigReference("SoundboardConfigReference", "next", "game"));
    engine->Scenes().LoadScene("appbase");

    Steps(1); // boot scene created, its start routine waits one frame
    ASSERT_TRUE(IsLoaded("appbase"));
    EXPECT_EQ(LoadLines(), 0) << "the load must not start in the frame the routine begins";
    ASSERT_TRUE(BaseInit::AppBaseConfig());
    EXPECT_EQ(BaseInit::AppBaseConfig()->SceneToLoad, "next");

    const auto metrics = BaseInit::BaseMetrics();
    ASSERT_TRUE(metrics);
    // The order is checked as well as the count, since the casts below go by index. The ASSERT
    // stops the test before an index could run past the end.
    ASSERT_EQ(metrics->Adapters().size(), 2u);
    EXPECT_TRUE(std::dynamic_pointer_cast<
                Tavrin::Base::Framework::Metrics::Infrastructure::ProductAnalyticsMetricsAdapter>(
        metrics->Adapters()[0]));
    EXPECT_TRUE(std::dynamic_pointer_cast<
                Tavrin::Base::Framework::Metrics::Infrastructure::AppAnalyticsMetricsAdapter>(
        metrics->Adapters()[1]));
    EXPECT_EQ(provider->adsCreated, 1);
    EXPECT_EQ(provider->cloudCreated, 1);
    EXPECT_EQ(provider->seenConfig, BaseInit::AppBaseConfig());
    EXPECT_EQ(provider->seenMetrics, metrics) << "the ad policy reports to the same hub";

    // Text pushed into the provider's subject has to come out of BaseInit's own stream, which
    // shows that the two are connected.
    std::vector<std::string> debugTexts;
    BaseInit::OnAdDebugCallback().Subscribe([&](const std::string& text) { debugTexts.push_back(text); });
    provider->debug.OnNext("banner loaded");
    EXPECT_EQ(debugTexts, std::vector<std::string>{"banner loaded"});

    Steps(1);
    const auto lines = capture->Messages(LogLevel::Info);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "[INFO] Attempting to load scene: next...") << "no space before the dots";
    EXPECT_FALSE(IsLoaded("next")) << "loads complete on a later frame";
    Steps(1);
    EXPECT_TRUE(IsLoaded("next"));
    EXPECT_TRUE(IsLoaded("appbase")) << "additive: the boot scene stays";
    // Extra frames after the load would expose a routine that requests the scene again.
    Steps(5);
    EXPECT_EQ(LoadLines(), 1);
}

TEST_F(BaseInitChain, ForwardsFocusToTheHubAndPauseToTheAdSdk) {
    BootstrapTest::TempDir data;
    Platform::Sdk::AnalyticsOptions options;
    options.Directory = data.Path();
    // Replaces the process-wide analytics instance with one that writes into this test's folder,
    // before the boot scene builds its metrics adapters.
    Platform::Sdk::ProductAnalytics::SetInstance(std::make_shared<Platform::Sdk::ProductAnalytics>(options));
    WriteConfig(BootstrapTest::ConfigReference("SoundboardConfigReference", "next", "game"));
    engine->Scenes().LoadScene("appbase");
    Steps(1);

    // One loss and two gains in a row: the second gain follows no loss, yet it is still expected
    // to report.
    engine->NotifyApplicationFocus(false);
    engine->NotifyApplicationFocus(true);
    engine->NotifyApplicationFocus(true);
    engine->NotifyApplicationPause(true);
    engine->NotifyApplicationPause(false);

    // The events are read back from the file the analytics instance wrote, with one event per
    // line; each matching line adds one.
    std::ifstream lines(data.Path() / "product.jsonl");
    int resumes = 0;
    for (std::string line; std::getline(lines, line);) {
        resumes += line.find("\"event\": \"resume\"") != std::string::npos;
    }
    EXPECT_EQ(resumes, 2) << "losing focus reports nothing, each gain resumes once";
    EXPECT_EQ(provider->pauses, (std::vector<bool>{true, false}));
    // Later tests in the process must not go on reporting into this test's folder.
    Platform::Sdk::ProductAnalytics::SetInstance(nullptr);
}

TEST_F(BaseInitChain, MissingOrIncompleteSettingsStopTheChain) {
    const std::pair<std::string, std::string> cases[] = {
        {"", "[ERROR] No `configReference` asset found! Create a `AppBaseConfigReference` instance named "
             "`configReference` inside `Resources`."},
        {BootstrapTest::ConfigReference("SoundboardConfigReference", "", "game"),
         "[ERROR] No AppBaseConfig is set in the 'configReference' asset."},
    };
    for (const auto& [file, message] : cases) {
        // The order matters: a new engine first, then a cleared log so that the previous case's
        // error cannot satisfy this one, then SetUp to give the new engine its scenes.
        NewEngine();
        capture->Clear();
        SetUp();
        // The assets folder outlives the engine, so the previous case's file has to go. Removing a
        // file that does not exist is not an error.
        std::filesystem::remove(assets.Path() / "Resources" / "configReference.json");
        if (!file.empty()) {
            WriteConfig(file);
        }
        engine->Scenes().LoadScene("appbase");
        // A successful chain needs three frames, so five leave time for a wrongly started load to
        // show up.
        Steps(5);
        EXPECT_TRUE(capture->Contains(LogLevel::Error, message)) << message;
        EXPECT_EQ(LoadLines(), 0) << "no scene is chained after a failed set-up";
        EXPECT_FALSE(IsLoaded("next"));
        EXPECT_EQ(provider->adsCreated, 0) << "no service is built";
    }
}

// The settings themselves are valid here, so the chain gets as far as asking for "elsewhere". The
// attempt is logged once, the engine reports the name as an error, and the boot scene stays the
// only one.
TEST_F(BaseInitChain, ASceneMissingFromTheBuildListIsRefusedByTheEngine) {
    WriteConfig(BootstrapTest::ConfigReference("SoundboardConfigReference", "elsewhere", "game"));
    engine->Scenes().LoadScene("appbase");
    Steps(4);
    EXPECT_EQ(LoadLines(), 1);
    EXPECT_TRUE(capture->Contains(LogLevel::Error, "elsewhere"));
    EXPECT_EQ(engine->Scenes().SceneCount(), 1);
}
