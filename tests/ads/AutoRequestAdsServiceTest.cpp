/*
 * Tests the policy that requests, retries, paces and shows ads, with a scripted ad network in
 * place of a real one. The fixture joins that network, an event log behind a metrics hub, and an
 * engine that tests step to move game time. A test makes the service, calls the handlers the
 * scripted network has stored, advances time, and then checks request counts and the logged
 * events. A stored handler exists only after the matching request or show, so a test must trigger
 * that first.
 */
#include "ads/AutoRequestAdsService.h"

#include "AdsTestSupport.h"
#include "platform/engine/Engine.h"
#include "platform/rx/Observable.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace Tavrin::Base::Framework::Ads::Domain;
using AdsTests::EventLog;
using testing::ElementsAre;

// The ad network under the policy's control: keeps the latest handlers of each kind, answers when told.
class ScriptedAds final : public AdsService {
public:
    Platform::Rx::Observable<std::string> OnCallback() override { return {}; }
    bool DebugEnabled() override { return false; }
    void RequestBanner(AdHandler loaded, AdFailureHandler failed) override {
        ++bannerRequests;
        // Only the latest pair is kept, so after a retry a test that calls bannerFailed reaches
        // the handlers of that retry and not those of the first request.
        bannerLoaded = std::move(loaded);
        bannerFailed = std::move(failed);
    }
    void ShowBanner() override { ++bannerShows; }
    void HideBanner() override { ++bannerHides; }
    void RequestInterstitial(AdHandler loaded, AdFailureHandler failed) override {
        ++interstitialRequests;
        interstitialLoaded = std::move(loaded);
        interstitialFailed = std::move(failed);
    }
    bool IsInterstitialLoaded() override { return interstitialReady; }
    void ShowInterstitial(AdHandler onOpening, AdHandler onClosed) override {
        ++interstitialShows;
        opening = std::move(onOpening);
        // Kept apart from the load handlers: when closed() makes the service request the next ad,
        // the request overwrites the loaded and failed handlers, not the one that is running.
        closed = std::move(onClosed);
    }
    void RequestRewarded(AdHandler loaded, AdFailureHandler failed) override {
        ++rewardedRequests;
        rewardedLoaded = std::move(loaded);
        rewardedFailed = std::move(failed);
    }
    bool IsRewardedLoaded() override {
        // Counted so that a test can tell the network was asked, which the returned false alone
        // would not show.
        ++rewardedQueries;
        return rewardedReady;
    }
    void ShowRewarded(AdHandler onOpening, AdHandler onClosed, AdHandler onReward) override {
        ++rewardedShows;
        opening = std::move(onOpening);
        closed = std::move(onClosed);
        reward = std::move(onReward);
    }

    int bannerRequests = 0, bannerShows = 0, bannerHides = 0;
    int interstitialRequests = 0, interstitialShows = 0;
    int rewardedRequests = 0, rewardedQueries = 0, rewardedShows = 0;
    bool interstitialReady = false, rewardedReady = false;
    // Empty until the matching request or show has stored something in them.
    AdHandler bannerLoaded, interstitialLoaded, rewardedLoaded, opening, closed, reward;
    AdFailureHandler bannerFailed, interstitialFailed, rewardedFailed;
};

class AutoRequestAdsServiceTest : public testing::Test {
protected:
    // The times are seconds: 3 before a retry and 7 between interstitials. Each call builds a new
    // hub over the same log, so two services made in one test write to one event list.
    std::unique_ptr<AutoRequestAdsService> Make(bool rewarded = false, float retry = 3.0f,
                                                float minimum = 7.0f) {
        return std::make_unique<AutoRequestAdsService>(ads, AdsTests::HubOver(log), retry, minimum, rewarded);
    }
    void Advance(double seconds) { engine.Step(seconds); }
    // Shows one interstitial and closes it at the current game time.
    void ShowAndClose(AutoRequestAdsService& service) {
        ads->interstitialReady = true;
        // A failed ASSERT returns from this helper only, and the calling test goes on.
        ASSERT_TRUE(service.TryToShowInterstitial());
        ads->opening();
        // Readiness is dropped before closed() runs, so a service that asks during the close finds
        // no ad loaded. A test that wants another show must set it again.
        ads->interstitialReady = false;
        ads->closed();
    }

    // Members are destroyed in reverse order, so the engine goes after the network and the log. A
    // service made in a test body is a local and is gone before all three.
    Platform::Runtime::Engine engine;
    std::shared_ptr<ScriptedAds> ads = std::make_shared<ScriptedAds>();
    std::shared_ptr<EventLog> log = std::make_shared<EventLog>();
};

TEST_F(AutoRequestAdsServiceTest, ConstructionRequestsBannerThenInterstitialAndRewardedOnlyWhenEnabled) {
    auto service = Make(false);
    EXPECT_THAT(log->Names(), ElementsAre("mon_banner_requested", "mon_interstitial_requested"));
    EXPECT_EQ(ads->rewardedRequests, 0);
    // Disabled rewarded videos still ask the network, and a miss is reported without a reward.
    bool rewarded = false;
    service->TryToShowRewardedVideo([&] { rewarded = true; });
    EXPECT_EQ(ads->rewardedQueries, 1);
    EXPECT_EQ(log->Names().back(), "mon_rewardedvideo_show_failed");
    EXPECT_FALSE(rewarded);

    log->Events.clear();
    // The first service is still alive and shares the network and the log; clearing the log just
    // before leaves only the events of this second construction.
    auto withRewarded = Make(true);
    EXPECT_THAT(log->Names(), ElementsAre("mon_banner_requested", "mon_interstitial_requested",
                                          "mon_rewardedvideo_requested"));
}

TEST_F(AutoRequestAdsServiceTest, BannerFailingThreeTimesIsRetriedAfterTheDelayThenShownOnce) {
    auto service = Make();
    for (int failure = 0; failure < 3; ++failure) {
        ads->bannerFailed("509(509) No fill");
        const int before = ads->bannerRequests;
        // 2.9 and then 0.1 seconds add up to the retry delay of 3, so the retry must be due at the
        // bound itself, not only past it.
        Advance(2.9);
        EXPECT_EQ(ads->bannerRequests, before) << "retried before the delay";
        Advance(0.1);
        EXPECT_EQ(ads->bannerRequests, before + 1) << "not retried at the delay";
    }
    ads->bannerLoaded();
    std::vector<std::string> banner;
    for (const auto& event : log->Events) {
        // rfind with position 0 matches only at the start of the name. This drops the interstitial
        // request that construction also logs.
        if (event.Name.rfind("mon_banner", 0) == 0) {
            banner.push_back(event.Name);
        }
    }
    // One request from construction and three retries make four "requested" entries, with a
    // failure between each two.
    EXPECT_THAT(banner, ElementsAre("mon_banner_requested", "mon_banner_load_failed", "mon_banner_requested",
                                    "mon_banner_load_failed", "mon_banner_requested",
                                    "mon_banner_load_failed", "mon_banner_requested", "mon_banner_loaded"));
    EXPECT_EQ(ads->bannerShows, 1);
    EXPECT_EQ(ads->bannerHides, 0);
    const auto failed = std::find_if(log->Events.begin(), log->Events.end(), [](const EventLog::Event& e) {
        return e.Name == "mon_banner_load_failed";
    });
    // Has to stop the test when nothing was found, because the next line dereferences the
    // iterator.
    ASSERT_NE(failed, log->Events.end());
    EXPECT_EQ(failed->Error, "509(509) No fill");
}

TEST_F(AutoRequestAdsServiceTest, FailedLoadsOfEveryKindAreRetriedWithoutLimitAtAFixedDelay) {
    auto service = Make(true, 3.0f);
    for (int round = 0; round < 25; ++round) {
        ads->interstitialFailed("e");
        ads->rewardedFailed("e");
        Advance(3.0);
    }
    // One request at construction plus 25 retries gives 26. The exact count also rules out two
    // retries for one failure.
    EXPECT_EQ(ads->interstitialRequests, 26);
    EXPECT_EQ(ads->rewardedRequests, 26);
    // Each retry is 3 seconds after the failure before it: no growing delay.
    double lastFailure = -1.0;
    // Pairs each request with the last failure before it. The start value of -1 leaves out the
    // construction request, which no failure precedes, and the tolerance absorbs rounding in the
    // summed time steps.
    for (const auto& event : log->Events) {
        if (event.Name == "mon_interstitial_load_failed") {
            lastFailure = event.Time;
        } else if (event.Name == "mon_interstitial_requested" && lastFailure >= 0.0) {
            EXPECT_NEAR(event.Time - lastFailure, 3.0, 1e-9);
        }
    }
}

TEST_F(AutoRequestAdsServiceTest, PacingSkipsInsideTheIntervalAndAllowsAtItsBound) {
    auto service = Make();
    Advance(100.0);
    ShowAndClose(*service); // closed at game time 100
    ads->interstitialReady = true;
    // The close at 100 starts the interval. At 106.9 only 6.9 of the 7 seconds have passed, so the
    // show is skipped although an ad is ready; at 107 the full 7 have passed and it goes ahead.
    Advance(6.9);
    EXPECT_FALSE(service->TryToShowInterstitial());
    EXPECT_EQ(log->Names().back(), "mon_interstitial_skipped");
    EXPECT_EQ(ads->interstitialShows, 1);
    Advance(0.1);
    EXPECT_TRUE(service->TryToShowInterstitial());
    EXPECT_EQ(ads->interstitialShows, 2);
}

TEST_F(AutoRequestAdsServiceTest, FirstInterstitialIsNeverSkippedForPacing) {
    auto service = Make();
    ads->interstitialReady = true;
    // Time 0 is less than 7 seconds after a close stamp of 0, so "never closed yet" must not be
    // treated as "closed at 0".
    EXPECT_TRUE(service->TryToShowInterstitial()); // game time 0
}

TEST_F(AutoRequestAdsServiceTest, ShowReportsShowedAsItStartsAndRequestsTheNextWhenClosed) {
    auto service = Make();
    log->Events.clear();
    ads->interstitialReady = true;
    ASSERT_TRUE(service->TryToShowInterstitial());
    // A true result means only that the show was handed to the network; the event waits for the
    // opening handler.
    EXPECT_TRUE(log->Events.empty());
    ads->opening();
    EXPECT_THAT(log->Names(), ElementsAre("mon_interstitial_showed"));
    const int before = ads->interstitialRequests;
    ads->closed();
    EXPECT_THAT(log->Names(), ElementsAre("mon_interstitial_showed", "mon_interstitial_requested"));
    EXPECT_EQ(ads->interstitialRequests, before + 1);
}

TEST_F(AutoRequestAdsServiceTest, NothingLoadedReportsShowFailedAndStartsNoRequest) {
    auto service = Make();
    const int before = ads->interstitialRequests;
    EXPECT_FALSE(service->TryToShowInterstitial());
    EXPECT_EQ(log->Names().back(), "mon_interstitial_show_failed");
    EXPECT_EQ(ads->interstitialRequests, before);
    // A show that never reports back leaves the stamp alone: the next one is not paced.
    ads->interstitialReady = true;
    ASSERT_TRUE(service->TryToShowInterstitial());
    // Neither handler was called and game time has not moved, so a stamp taken when the show began
    // would make this second call fail.
    EXPECT_TRUE(service->TryToShowInterstitial());
}

TEST_F(AutoRequestAdsServiceTest, RewardedVideoRewardsTheCallerAndRequestsAnotherOnClose) {
    auto service = Make(true);
    ads->rewardedReady = true;
    int rewards = 0;
    service->TryToShowRewardedVideo([&] { ++rewards; });
    ads->opening();
    ads->reward();
    // Read after the reward and before the close, so the extra request can come only from closing.
    const int before = ads->rewardedRequests;
    ads->closed();
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(ads->rewardedRequests, before + 1);
    // The log still begins with the requests from construction, so only the last three names are
    // compared.
    const auto names = log->Names();
    EXPECT_THAT(
        std::vector<std::string>(names.end() - 3, names.end()),
        ElementsAre("mon_rewardedvideo_showed", "mon_rewardedvideo_reward", "mon_rewardedvideo_requested"));
}

TEST_F(AutoRequestAdsServiceTest, HandlersArrivingAfterThePolicyIsGoneDoNothing) {
    auto service = Make();
    // The network keeps its stored handlers after the service is destroyed. The 5-second step
    // below goes past the 3-second retry delay, so a retry scheduled by the late failure would
    // appear in the log too.
    service.reset();
    log->Events.clear();
    ads->bannerFailed("late");
    ads->interstitialLoaded();
    Advance(5.0);
    EXPECT_TRUE(log->Events.empty());
}

} // namespace
