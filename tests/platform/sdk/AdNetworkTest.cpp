/*
 * Drives an AdNetwork through whole ad sessions and checks which events it raises, in what order
 * and on which thread. Requests are plain calls, but their answers come out during later
 * Engine::Step calls, so a test calls, steps, then looks. The fixture's Network() hooks the banner
 * load and interstitial events to Record(), which appends a short text to seen; tests for rewarded
 * video, clicks and missing initialisation add their own handlers. Time passes by the step lengths
 * alone, so no test sleeps.
 */
#include "platform/sdk/AdNetwork.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <thread>

namespace {

using namespace Platform::Sdk;
using Platform::Runtime::LogLevel;
using testing::ElementsAre;

// Holds what the event handlers write to. They capture the fixture and not the network, so a test
// can drop its network while an answer is still pending.
class AdNetworkTest : public testing::Test {
protected:
    // Builds an initialised network with its handlers in place before the first request, so no
    // early answer is missed. With autoClose at 0.0 a shown ad is still up after a step, which the
    // click tests need.
    std::shared_ptr<AdNetwork> Network(double fill = 1.0, double latency = 1.0, std::uint32_t seed = 1,
                                       double autoClose = 0.0) {
        auto network = std::make_shared<AdNetwork>(AdNetworkOptions{fill, latency, seed, autoClose});
        network->Init("pub-4f9e-secret", {AdUnit::Interstitial, AdUnit::Banner, AdUnit::RewardedVideo});
        auto& events = network->Events();
        events.OnBannerAdLoadedEvent.Add([this] { Record("banner loaded"); });
        events.OnBannerAdLoadFailedEvent.Add(
            [this](const AdError& e) { Record("banner failed " + std::to_string(e.Code)); });
        events.OnInterstitialAdReadyEvent.Add([this] { Record("ready"); });
        events.OnInterstitialAdLoadFailedEvent.Add(
            [this](const AdError& e) { Record("failed " + std::to_string(e.Code)); });
        events.OnInterstitialAdOpenedEvent.Add([this] { Record("opened"); });
        events.OnInterstitialAdShowSucceededEvent.Add([this] { Record("show succeeded"); });
        events.OnInterstitialAdShowFailedEvent.Add(
            [this](const AdError& e) { Record("show failed " + std::to_string(e.Code)); });
        events.OnInterstitialAdClosedEvent.Add([this] { Record("closed"); });
        return network;
    }
    void Record(const std::string& what) {
        // Sticky: one event off the main thread keeps the flag true whatever comes after it.
        offMainThread = offMainThread || !engine.IsMainThread();
        seen.push_back(what);
    }

    // Declared before the engine, so it exists when the engine is constructed and is destroyed
    // after it.
    Platform::Runtime::ScopedLogCapture capture;
    Platform::Runtime::Engine engine;
    std::vector<std::string> seen;
    bool offMainThread = false;
};

TEST_F(AdNetworkTest, LoadsAnswerAfterTheLatencyOnTheGameClockOnTheMainThread) {
    auto network = Network(1.0, 1.0);
    network->LoadInterstitial();
    network->LoadBanner(BannerSize::Adaptive, BannerPosition::Bottom);
    engine.Step(0.5);
    // 0.5 + 0.49 = 0.99 stays just short of the latency of 1.0; the step of 0.01 below reaches it.
    engine.Step(0.49);
    EXPECT_TRUE(seen.empty());
    EXPECT_FALSE(network->IsInterstitialReady());
    engine.Step(0.01);
    // Both answers fall due in the same step and come out in the order of the requests.
    EXPECT_THAT(seen, ElementsAre("ready", "banner loaded"));
    EXPECT_TRUE(network->IsInterstitialReady());
    EXPECT_FALSE(offMainThread);
    // A loaded banner shows only once displayed.
    EXPECT_FALSE(network->CurrentBanner().has_value());
    network->DisplayBanner();
    EXPECT_TRUE(network->CurrentBanner().has_value());
}

TEST_F(AdNetworkTest, FillRateDecidesAndTheSameSeedGivesTheSameAnswers) {
    // Each run builds its own network, so the answers start again from the seed. Latency 0.0 lets
    // one step deliver all 200, and the returned copy survives the next run's seen.clear().
    const auto run = [&](double fill, std::uint32_t seed) {
        seen.clear();
        auto network = Network(fill, 0.0, seed);
        for (int i = 0; i < 200; ++i) {
            network->LoadInterstitial();
        }
        engine.Step(0.1);
        return seen;
    };
    const auto none = run(0.0, 1);
    EXPECT_EQ(std::count(none.begin(), none.end(), "failed 509"), 200);
    const auto all = run(1.0, 1);
    EXPECT_EQ(std::count(all.begin(), all.end(), "ready"), 200);
    const auto half = run(0.5, 42);
    const auto filled = std::count(half.begin(), half.end(), "ready");
    // A fill of 0.5 gives about 100 of 200, with a standard deviation near 7, so 60 and 140 leave
    // a wide margin.
    EXPECT_GT(filled, 60);
    EXPECT_LT(filled, 140);
    EXPECT_EQ(run(0.5, 42), half);
    // Whole sequences are compared, so two seeds that fill equally often still differ if the fills
    // fall on different loads.
    EXPECT_NE(run(0.5, 43), half);
}

TEST_F(AdNetworkTest, UnitsThatWereNotStartedFailToLoad) {
    // Built without Network(), because that helper calls Init and this test needs a network that
    // never had it.
    auto network = std::make_shared<AdNetwork>(AdNetworkOptions{1.0, 0.0, 1, 0.0});
    std::vector<AdError> errors;
    network->Events().OnBannerAdLoadFailedEvent.Add([&](const AdError& e) { errors.push_back(e); });
    network->LoadBanner(BannerSize::Adaptive, BannerPosition::Bottom);
    engine.Step(0.1);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].Code, AdErrorCodes::NotInitialized);
}

TEST_F(AdNetworkTest, AShownInterstitialIsAnOverlayUntilClosedOrItsTimeIsUp) {
    auto network = Network(1.0, 0.0, 1, 3.0);
    // Nothing is loaded yet, so the show fails with 520, and even that failure waits for the next
    // step.
    network->ShowInterstitial();
    EXPECT_TRUE(seen.empty()) << "never raised inside the call";
    engine.Step(0.1);
    EXPECT_THAT(seen, ElementsAre("show failed 520"));
    network->LoadInterstitial();
    engine.Step(0.1);
    // Drops "show failed 520" and "ready", so the lists below start at the show itself.
    seen.clear();
    network->ShowInterstitial();
    // State changes inside the call: the loaded ad is used up and on screen at once, while
    // "opened" and "show succeeded" wait for the next step.
    EXPECT_FALSE(network->IsInterstitialReady());
    ASSERT_TRUE(network->CurrentInterstitial().has_value());
    engine.Step(0.1);
    EXPECT_THAT(seen, ElementsAre("opened", "show succeeded"));
    // 0.1 + 2.8 = 2.9 seconds since the show, still under the autoClose of 3.0. The next step
    // makes it 3.1, and one more gives the close event its turn.
    engine.Step(2.8);
    EXPECT_TRUE(network->IsInterstitialShowing());
    engine.Step(0.2);
    engine.Step(0.1);
    EXPECT_THAT(seen, ElementsAre("opened", "show succeeded", "closed"));
    EXPECT_FALSE(network->CurrentInterstitial().has_value());

    // Closed by the viewer before its time: the timer of that show closes nothing later.
    network->LoadInterstitial();
    engine.Step(0.1);
    network->ShowInterstitial();
    engine.Step(0.1);
    network->CloseInterstitial();
    engine.Step(0.1);
    network->LoadInterstitial();
    engine.Step(0.1);
    network->ShowInterstitial();
    engine.Step(2.0);
    EXPECT_TRUE(network->IsInterstitialShowing()) << "the earlier show's timer closed the new one";
}

TEST_F(AdNetworkTest, AdapterDebugOutputLogsEveryEventAndNeverTheAppKey) {
    // A fill of 0.0 makes the load fail with 509. The fixture's capture already exists during
    // Init, so the init line can be checked and the key would be noticed there too.
    auto network = Network(0.0, 0.0);
    network->SetAdaptersDebug(true);
    network->ValidateIntegration();
    network->LoadInterstitial();
    engine.Step(0.1);
    EXPECT_TRUE(capture->Contains(
        LogLevel::Info,
        "LocalNetwork adapter: AdNetworkEvents.OnInterstitialAdLoadFailedEvent(509, No fill)"));
    EXPECT_TRUE(capture->Contains(LogLevel::Info, "App key: VERIFIED"));
    EXPECT_TRUE(capture->Contains(LogLevel::Info, "LocalNetwork: init with an app key"));
    EXPECT_FALSE(capture->ContainsAny("pub-4f9e-secret"));
}

TEST_F(AdNetworkTest, RewardedVideoEarnsItsRewardWhenWatchedToTheClose) {
    auto network = Network(1.0, 0.0);
    std::vector<std::string> rewarded;
    auto& events = network->Events();
    events.OnRewardedVideoAvailabilityChangedEvent.Add(
        [&](bool available) { rewarded.push_back(available ? "available" : "gone"); });
    events.OnRewardedVideoAdRewardedEvent.Add([&] { rewarded.push_back("reward"); });
    events.OnRewardedVideoAdClosedEvent.Add([&] { rewarded.push_back("closed"); });
    network->LoadRewardedVideo();
    engine.Step(0.1);
    ASSERT_TRUE(network->IsRewardedVideoAvailable());
    network->ShowRewardedVideo();
    engine.Step(0.1);
    // A rewarded video is closed by the same call as an interstitial. The reward must arrive
    // before the close event, and "gone" before both.
    network->CloseInterstitial();
    engine.Step(0.1);
    EXPECT_THAT(rewarded, ElementsAre("available", "gone", "reward", "closed"));
}

TEST_F(AdNetworkTest, AnswersForANetworkThatIsGoneAreDropped) {
    auto network = Network(1.0, 0.5);
    network->LoadInterstitial();
    // Releases the test's reference while the answer is still 0.5 seconds away; the step of 1.0
    // then goes past its due time.
    network.reset();
    engine.Step(1.0);
    EXPECT_TRUE(seen.empty());
}

TEST_F(AdNetworkTest, ClickingAnAdSaysWhatWouldOpen) {
    auto network = Network(1.0, 0.0);
    network->LoadBanner(BannerSize::Adaptive, BannerPosition::Bottom);
    network->LoadInterstitial();
    engine.Step(0.1);
    network->DisplayBanner();
    ASSERT_TRUE(network->CurrentBanner().has_value());
    EXPECT_FALSE(network->CurrentBanner()->Text.starts_with("Ad")) << "the strip's chip says Ad already";
    network->ShowInterstitial();
    engine.Step(0.1);
    for (auto click : {&AdNetwork::ClickBanner, &AdNetwork::ClickInterstitial}) {
        // Clearing first makes each click log its own line; otherwise the banner's line would
        // satisfy the check for the interstitial.
        capture->Clear();
        ((*network).*click)();
        engine.Step(0.1);
        EXPECT_TRUE(capture->Contains(LogLevel::Info, "LocalNetwork: the advertiser's page would open now"));
    }
}

TEST_F(AdNetworkTest, ClicksRaiseTheirEventsOnTheMainThreadOnlyForAnAdOnScreen) {
    auto network = Network(1.0, 0.0);
    auto& events = network->Events();
    events.OnBannerAdClickedEvent.Add([this] { Record("banner clicked"); });
    events.OnBannerAdLeftApplicationEvent.Add([this] { Record("banner left the app"); });
    events.OnInterstitialAdClickedEvent.Add([this] { Record("clicked"); });
    const auto clickBoth = [&] {
        network->ClickBanner();
        network->ClickInterstitial();
    };
    clickBoth(); // nothing loaded
    network->LoadBanner(BannerSize::Adaptive, BannerPosition::Bottom);
    network->LoadInterstitial();
    engine.Step(0.1);
    clickBoth(); // loaded, not on screen
    // Gives a click event raised for an ad that is not on screen the chance to show up in seen.
    // The first pair of clicks had its chance in the step after the loads.
    engine.Step(0.1);
    EXPECT_THAT(seen, ElementsAre("banner loaded", "ready"));
    network->DisplayBanner();
    network->ShowInterstitial();
    engine.Step(0.1);
    // Removes "opened" and "show succeeded", which the show has just added.
    seen.clear();
    clickBoth();
    EXPECT_TRUE(seen.empty()) << "never raised inside the call";
    engine.Step(0.1);
    // One banner click raises two events, the interstitial click one.
    EXPECT_THAT(seen, ElementsAre("banner clicked", "banner left the app", "clicked"));
    EXPECT_FALSE(offMainThread);
}

} // namespace
