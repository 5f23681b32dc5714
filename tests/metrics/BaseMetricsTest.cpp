/*
 * Checks the hub that passes each report on to its adapters, one after another. Most tests give it
 * recording adapters that append to one shared log, so the log shows what was forwarded, to whom
 * and in which order. The rest cover empty adapter handles and an adapter that throws, for which a
 * mock replaces the recorder.
 */
#include "metrics/BaseMetrics.h"

#include "RecordingAdapter.h"

#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

using namespace Tavrin::Base::Framework::Metrics::Domain;
using ::testing::ElementsAre;

class BaseMetricsTest : public ::testing::Test {
protected:
    // Declared before metrics because the adapters built in that initializer copy this pointer; in
    // the other order they would get one that is not constructed yet.
    std::shared_ptr<std::vector<RecordedCall>> calls = std::make_shared<std::vector<RecordedCall>>();
    BaseMetrics metrics{{std::make_shared<RecordingAdapter>("product", calls),
                         std::make_shared<RecordingAdapter>("app", calls)}};

    // Flattens the log to "adapter:call" strings, so order and recipient are compared in one step.
    // Dictionaries appear only as the fixed text "{}", whatever they hold; tests that care about
    // the contents look at the recorded Properties.
    std::vector<std::string> Trace() const {
        std::vector<std::string> trace;
        for (const auto& call : *calls) {
            trace.push_back(call.Adapter + ":" + call.Call);
        }
        return trace;
    }
};

TEST_F(BaseMetricsTest, CatalogueEventsWithoutPropertiesFanOutInOrder) {
    // Each operation is paired with the event name it must send. Member pointers let one loop run
    // the same check on the whole table.
    const std::pair<void (BaseMetrics::*)(), const char*> catalogue[] = {
        {&BaseMetrics::BannerRequested, "mon_banner_requested"},
        {&BaseMetrics::BannerLoaded, "mon_banner_loaded"},
        {&BaseMetrics::InterstitialRequested, "mon_interstitial_requested"},
        {&BaseMetrics::InterstitialLoaded, "mon_interstitial_loaded"},
        {&BaseMetrics::InterstitialSkipped, "mon_interstitial_skipped"},
        {&BaseMetrics::InterstitialShowed, "mon_interstitial_showed"},
        {&BaseMetrics::InterstitialShowFailed, "mon_interstitial_show_failed"},
        {&BaseMetrics::RewardedVideoRequested, "mon_rewardedvideo_requested"},
        {&BaseMetrics::RewardedVideoLoaded, "mon_rewardedvideo_loaded"},
        {&BaseMetrics::RewardedVideoShowed, "mon_rewardedvideo_showed"},
        {&BaseMetrics::RewardedVideoShowFailed, "mon_rewardedvideo_show_failed"},
        {&BaseMetrics::RewardedVideoReward, "mon_rewardedvideo_reward"},
    };
    for (const auto& [operation, name] : catalogue) {
        // Without this the trace would still hold the events of the earlier rows.
        calls->clear();
        (metrics.*operation)();
        // The expected text has no ",{}", so an operation that sent an empty dictionary instead of
        // using the overload without one would fail here.
        EXPECT_EQ(Trace(), (std::vector<std::string>{"product:LogEvent(" + std::string(name) + ")",
                                                     "app:LogEvent(" + std::string(name) + ")"}));
    }
}

TEST_F(BaseMetricsTest, LoadFailuresCarryExactlyTheErrorText) {
    const std::pair<void (BaseMetrics::*)(const std::string&), const char*> catalogue[] = {
        {&BaseMetrics::BannerLoadFailed, "mon_banner_load_failed"},
        {&BaseMetrics::InterstitialLoadFailed, "mon_interstitial_load_failed"},
        {&BaseMetrics::RewardedVideoLoadFailed, "mon_rewardedvideo_load_failed"},
    };
    for (const auto& [operation, name] : catalogue) {
        // An empty error text must still be sent as an "error" entry with an empty value, not
        // dropped.
        for (const std::string error : {"no fill", ""}) {
            calls->clear();
            (metrics.*operation)(error);
            const std::string call = "LogEvent(" + std::string(name) + ",{})";
            ASSERT_EQ(Trace(), (std::vector<std::string>{"product:" + call, "app:" + call}));
            // Both adapters' copies are compared whole, so an extra property fails as surely as a
            // missing one.
            for (const auto& recorded : *calls) {
                EXPECT_EQ(recorded.Properties, (Properties{{"error", error}})) << name;
            }
        }
    }
}

TEST_F(BaseMetricsTest, ForwardsGenericReportsUnchanged) {
    Properties properties{{"n", std::int32_t{3}}, {"f", 0.5f}};
    metrics.SetCurrentScreen("Base_Game");
    metrics.Select("Positive", "rateUs");
    // An empty event name is not filtered out; it reaches both adapters as "LogEvent()".
    metrics.LogEvent("");
    metrics.LogEvent("custom", properties);
    // Four reports to two adapters make eight entries. The custom event comes last, so its two
    // entries sit at indexes 6 and 7, which the address checks below rely on.
    EXPECT_EQ(Trace(),
              (std::vector<std::string>{"product:SetCurrentScreen(Base_Game)",
                                        "app:SetCurrentScreen(Base_Game)", "product:Select(Positive,rateUs)",
                                        "app:Select(Positive,rateUs)", "product:LogEvent()", "app:LogEvent()",
                                        "product:LogEvent(custom,{})", "app:LogEvent(custom,{})"}));
    // The caller's dictionary itself reaches both adapters.
    EXPECT_EQ((*calls)[6].PropertiesAddress, &properties);
    EXPECT_EQ((*calls)[7].PropertiesAddress, &properties);
}

// Losing focus reports nothing, while each gain reports a resume, even two in a row: the hub does
// not compare with the previous focus state.
TEST_F(BaseMetricsTest, OnlyGainingFocusResumes) {
    metrics.OnAppFocusChanged(false);
    EXPECT_TRUE(calls->empty());
    metrics.OnAppFocusChanged(true);
    metrics.OnAppFocusChanged(true);
    EXPECT_EQ(Trace(), (std::vector<std::string>{"product:Resume()", "app:Resume()", "product:Resume()",
                                                 "app:Resume()"}));
}

// Empty handles are left out: every operation reaches the adapters that are there, and none at all
// when there is none.
TEST(BaseMetrics, EmptyHandlesAreLeftOutAndWithoutAdaptersEveryOperationDoesNothing) {
    // Shared by all the cases through the one adapter, hence the clear at the start of each pass.
    const auto calls = std::make_shared<std::vector<RecordedCall>>();
    const std::shared_ptr<MetricsAdapter> present = std::make_shared<RecordingAdapter>("present", calls);
    using Adapters = std::vector<std::shared_ptr<MetricsAdapter>>;
    const struct {
        const char* what;
        Adapters given;
        Adapters kept;
    } cases[] = {
        {"none", {}, {}},
        {"only empty handles", {nullptr, nullptr}, {}},
        {"one between empty handles", {nullptr, present, nullptr}, {present}},
    };
    // What a present adapter must record, in the order of the calls made in the loop. The last two
    // entries come from catalogue operations, one with a dictionary and one without.
    const std::vector<std::string> everyCall{"Resume()",
                                             "SetCurrentScreen(s)",
                                             "Select(i,t)",
                                             "LogEvent(e)",
                                             "LogEvent(e,{})",
                                             "LogEvent(mon_banner_load_failed,{})",
                                             "LogEvent(mon_rewardedvideo_reward)"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        calls->clear();
        BaseMetrics metrics(c.given);
        // Shared pointers compare by address, so the hub must keep the very adapter it was given,
        // and no null entries beside it.
        EXPECT_EQ(metrics.Adapters(), c.kept);
        metrics.OnAppFocusChanged(true);
        metrics.SetCurrentScreen("s");
        metrics.Select("i", "t");
        metrics.LogEvent("e");
        // The explicit empty dictionary selects the other overload, which is recorded as
        // "LogEvent(e,{})" and so stays distinct from the call above.
        metrics.LogEvent("e", Properties{});
        metrics.BannerLoadFailed("x");
        metrics.RewardedVideoReward();
        std::vector<std::string> seen;
        for (const auto& call : *calls) {
            seen.push_back(call.Call);
        }
        EXPECT_EQ(seen, c.kept.empty() ? std::vector<std::string>{} : everyCall);
    }
}

// Used where an adapter has to throw, which the recording one cannot do. The two LogEvent mocks
// are told apart by their parameter lists.
class MockAdapter : public MetricsAdapter {
public:
    MOCK_METHOD(void, SetUserProperties, (const std::string&, const std::string&), (override));
    MOCK_METHOD(void, SetCurrentScreen, (const std::string&), (override));
    MOCK_METHOD(void, Select, (const std::string&, const std::string&), (override));
    MOCK_METHOD(void, Resume, (), (override));
    MOCK_METHOD(void, LogEvent, (const std::string&), (override));
    MOCK_METHOD(void, LogEvent, (const std::string&, const Properties&), (override));
};

TEST(BaseMetrics, AFailingAdapterStopsTheCallAndTheFailureReachesTheCaller) {
    auto failing = std::make_shared<::testing::StrictMock<MockAdapter>>();
    // A strict mock with no expectations: if the hub went on to the next adapter after the
    // failure, that call would fail the test. It has to stand second in the list, since an adapter
    // ahead of the failing one would already have been called.
    auto later = std::make_shared<::testing::StrictMock<MockAdapter>>();
    EXPECT_CALL(*failing, SetCurrentScreen("Base_Game"))
        .WillOnce(::testing::Throw(std::runtime_error("sdk down")));
    BaseMetrics metrics({failing, later});
    EXPECT_THROW(metrics.SetCurrentScreen("Base_Game"), std::runtime_error);
}

} // namespace
