/*
 * Drives the two metrics adapters against SDK objects that write one JSON object per line into a
 * temporary directory, then reads the files back and compares event names, property text and
 * order. Both SDKs share one set of options, because one writes product.jsonl and the other
 * app.jsonl. Most tests call an adapter directly; the last one puts the hub and the soundboard
 * metrics in front and follows one game down to both files.
 */
#include "metrics/AppAnalyticsMetricsAdapter.h"
#include "metrics/BaseMetrics.h"
#include "metrics/ProductAnalyticsMetricsAdapter.h"
#include "metrics/SoundboardMetrics.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "support/TempDir.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using namespace Tavrin::Base::Framework::Metrics;
using Json = nlohmann::ordered_json;
using Platform::Sdk::AnalyticsOptions;
using Platform::Sdk::AppAnalytics;
using Platform::Sdk::ProductAnalytics;

class AnalyticsAdaptersTest : public ::testing::Test {
protected:
    AnalyticsAdaptersTest() {
        dir = temp.Path();
        options.Directory = dir / "analytics";
        options.GameClock = [] { return 4.0; };
        // The identifier comes back as screen_class in the screen_view event, so it has to be set
        // before a screen is reported.
        Platform::Runtime::Application::SetIdentifier("com.tavrin.zimble");
    }
    // The identifier and the two shared instances are process-wide. Left in place, they would hand
    // a later test SDK objects that still point at this test's directory.
    ~AnalyticsAdaptersTest() override {
        Platform::Runtime::Application::SetIdentifier("");
        ProductAnalytics::SetInstance(nullptr);
        AppAnalytics::SetInstance(nullptr);
    }

    // A file that was never written gives an empty vector, since the stream fails to open and the
    // loop does not run; callers therefore assert the size before they index. A malformed line
    // makes the parser throw, which fails the test. Json is the ordered variant, so dump() shows
    // the keys in the order they were written.
    std::vector<Json> Lines(std::string_view file) const {
        std::vector<Json> lines;
        std::ifstream in(dir / "analytics" / std::string(file));
        for (std::string line; std::getline(in, line);) {
            lines.push_back(Json::parse(line));
        }
        return lines;
    }

    TestSupport::TempDir temp{"zimble-metrics"};
    std::filesystem::path dir;
    AnalyticsOptions options;
    Platform::Runtime::ScopedLogCapture log; // the product SDK echoes its events
};

TEST_F(AnalyticsAdaptersTest, ProductAnalyticsNamesEveryReport) {
    auto client = std::make_shared<ProductAnalytics>(options);
    {
        Infrastructure::ProductAnalyticsMetricsAdapter adapter("secret-key-123", client, "device-7");
        EXPECT_TRUE(client->IsInitialized());
        EXPECT_EQ(client->UserId(), "device-7");
        adapter.SetCurrentScreen("Base_Game");
        adapter.Select("Positive", "rateUs");
        adapter.Resume();
        adapter.LogEvent("plain");
        // 0.1f has to come out as 0.1. Widened to double and printed in full it would read
        // 0.10000000149011612.
        adapter.LogEvent("numbers", Domain::Properties{{"n", std::int32_t{3}}, {"f", 0.1f}});
    }
    const auto lines = Lines("product.jsonl");
    // Must be an assertion that stops the test: the loop below uses the same index for the five
    // expected entries, and a sixth line would read past them.
    ASSERT_EQ(lines.size(), 5u);
    const std::pair<const char*, const char*> expected[] = {
        {"current_screen", R"({"screen":"Base_Game"})"},
        {"select", R"({"itemId":"Positive","contentType":"rateUs"})"},
        {"resume", "{}"},
        {"plain", "{}"},
        {"numbers", R"({"n":3,"f":0.1})"},
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i]["event"], expected[i].first);
        EXPECT_EQ(lines[i]["properties"].dump(), expected[i].second);
        EXPECT_EQ(lines[i]["user"], "device-7");
    }
    EXPECT_FALSE(log->ContainsAny("secret-key-123"));
}

TEST_F(AnalyticsAdaptersTest, AppAnalyticsUsesItsPredefinedNamesAndTextParameters) {
    auto sdk = std::make_shared<AppAnalytics>(options);
    Infrastructure::AppAnalyticsMetricsAdapter adapter(sdk);
    adapter.SetCurrentScreen("Base_Game");
    adapter.Select("Positive", "rateUs");
    adapter.Resume();
    // The same kinds of value as for the product SDK, but here numbers arrive as text: 3 becomes
    // "3" and 1.25f becomes "1.25".
    adapter.LogEvent("numbers", Domain::Properties{{"n", std::int32_t{3}}, {"f", 1.25f}, {"tenth", 0.1f}});
    const auto lines = Lines("app.jsonl");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0]["event"], "screen_view");
    EXPECT_EQ(lines[0]["properties"].dump(),
              R"({"screen_name":"Base_Game","screen_class":"com.tavrin.zimble"})");
    EXPECT_EQ(lines[1]["event"], "select_content");
    EXPECT_EQ(lines[1]["properties"].dump(), R"({"content_type":"rateUs","item_id":"Positive"})");
    EXPECT_EQ(lines[2]["event"], "app_open");
    EXPECT_TRUE(lines[2]["properties"].empty());
    EXPECT_EQ(lines[3]["properties"].dump(), R"({"n":"3","f":"1.25","tenth":"0.1"})");
    // The screen set by the first call stays attached to later events, as a field beside the
    // properties.
    EXPECT_EQ(lines[3]["screen"], "Base_Game");
}

TEST_F(AnalyticsAdaptersTest, DefaultConstructorsUseTheSharedInstances) {
    // The shared instances have to exist before the adapters below are built without a client of
    // their own.
    ProductAnalytics::SetInstance(std::make_shared<ProductAnalytics>(options));
    AppAnalytics::SetInstance(std::make_shared<AppAnalytics>(options));
    Infrastructure::ProductAnalyticsMetricsAdapter product("key");
    Infrastructure::AppAnalyticsMetricsAdapter app;
    product.Resume();
    app.Resume();
    EXPECT_EQ(Lines("product.jsonl").size(), 1u);
    EXPECT_EQ(Lines("app.jsonl").size(), 1u);
    // No device id was passed to the adapter, so the user falls back to the system's device
    // identifier.
    EXPECT_EQ(ProductAnalytics::GetInstance()->UserId(),
              Platform::Runtime::SystemInfo::DeviceUniqueIdentifier());
}

TEST_F(AnalyticsAdaptersTest, AGameEndsUpInBothFiles) {
    auto hub = std::make_shared<Domain::BaseMetrics>(std::vector<std::shared_ptr<Domain::MetricsAdapter>>{
        std::make_shared<Infrastructure::ProductAnalyticsMetricsAdapter>(
            "key", std::make_shared<ProductAnalytics>(options), "device"),
        std::make_shared<Infrastructure::AppAnalyticsMetricsAdapter>(
            std::make_shared<AppAnalytics>(options))});
    Tavrin::Soundboard::Framework::Metrics::SoundboardMetrics metrics(hub);
    metrics.ShowGame();
    metrics.PlaySound("bell", 0.8f, 1.5f);
    metrics.PlayMusic("groove", 1.0f, 1.0f);
    metrics.ShowRetryMenu();

    const auto product = Lines("product.jsonl");
    // ShowGame gives one line and ShowRetryMenu two, a screen and the summary. The two plays add
    // no lines of their own and show up only inside the summary.
    ASSERT_EQ(product.size(), 3u);
    EXPECT_EQ(product[2]["event"], "Soundboard_EndOfGame");
    EXPECT_EQ(product[2]["properties"]["sound_bell_count"], 1);
    // Compared with the double 0.8, so the float average has to be written in its short decimal
    // form; a plainly widened 0.8f would differ.
    EXPECT_EQ(product[2]["properties"]["sound_bell_avg_volume"], 0.8);
    EXPECT_EQ(product[2]["properties"]["music_groove_avg_pitch"], 1);

    const auto app = Lines("app.jsonl");
    ASSERT_EQ(app.size(), 3u);
    EXPECT_EQ(app[1]["properties"]["screen_name"], "Base_MenuTimeUp");
    EXPECT_EQ(app[2]["event"], "Soundboard_EndOfGame");
    EXPECT_EQ(app[2]["properties"].dump(),
              R"({"sound_bell_count":"1","sound_bell_avg_volume":"0.8","sound_bell_avg_pitch":"1.5",)"
              R"("music_groove_count":"1","music_groove_avg_volume":"1","music_groove_avg_pitch":"1"})");
}

} // namespace
