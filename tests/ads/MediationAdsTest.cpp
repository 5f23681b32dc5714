/*
 * Tests the ad adapter that turns a network's shared events into calls to the handlers its callers
 * passed in, using a local network object. The fixture builds the adapter over that network, steps
 * engine frames so that delayed answers arrive, and collects the debug texts the adapter
 * publishes. Some tests let the network answer through its options and frames; others raise its
 * events directly to fix the exact order. Handlers run inside the raise but debug texts arrive on
 * a later frame, so tests step frames before they read the texts. The last test checks the
 * factory's choice of app key.
 */
#include "ads/MediationAds.h"

#include "ads/MediationAdsFactory.h"
#include "bootstrap/AppBaseConfig.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/sdk/AdNetwork.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace Tavrin::Base::Framework::Ads;
using Infrastructure::MediationAds;
using Platform::Runtime::LogLevel;
using Platform::Sdk::AdError;
using Platform::Sdk::AdNetwork;
using testing::ElementsAre;

class MediationAdsTest : public testing::Test {
protected:
    std::unique_ptr<MediationAds> Make(bool debug = false, bool rewarded = false) {
        auto ads = std::make_unique<MediationAds>(debug, "app-key", rewarded, network);
        // The subscription captures the fixture and starts after construction, so the adapter must
        // not outlive the test; each test holds it as a local.
        ads->OnCallback().Subscribe([this](const std::string& text) { texts.push_back(text); });
        return ads;
    }
    void Frame(double seconds = 0.1) { engine.Step(seconds); }

    // Declared first so that it is already capturing when the engine, the network and later the
    // adapter are created, and is torn down after them.
    Platform::Runtime::ScopedLogCapture capture;
    Platform::Runtime::Engine engine;
    std::shared_ptr<AdNetwork> network =
        std::make_shared<AdNetwork>(Platform::Sdk::AdNetworkOptions{1.0, 0.5, 7, 0.0});
    std::vector<std::string> texts;
};

TEST_F(MediationAdsTest, BannerFailingTwiceThenLoadingCallsEachFailureOnceAndLoadedOnce) {
    auto ads = Make();
    int failures = 0;
    int loads = 0;
    std::vector<std::string> errors;
    const auto request = [&] {
        ads->RequestBanner([&] { ++loads; },
                           [&](const std::string& error) {
                               ++failures;
                               errors.push_back(error);
                           });
    };
    // With the first option at 0.0 each request in this test fails; at 1.0, set further down, the
    // request loads.
    network->SetOptions({0.0, 0.5, 7, 0.0});
    for (int attempt = 0; attempt < 2; ++attempt) {
        request();
        // Both frames are stepped before the next request, because a newer request replaces the
        // handlers that a pending answer would reach.
        Frame(0.5);
        Frame();
    }
    network->SetOptions({1.0, 0.5, 7, 0.0});
    request();
    Frame(0.5);
    Frame();
    // Three requests end in two failures and one load, so an answer delivered twice, or to both
    // kinds of handler, would raise one of the counts.
    EXPECT_EQ(failures, 2);
    EXPECT_EQ(loads, 1);
    EXPECT_THAT(errors, ElementsAre("509(509) No fill", "509(509) No fill"));
    ads->ShowBanner();
    // Stops the test if there is no banner, since the next line reads through the optional.
    ASSERT_TRUE(network->CurrentBanner().has_value());
    EXPECT_EQ(network->CurrentBanner()->Position, Platform::Sdk::BannerPosition::Bottom);
    ads->HideBanner();
    EXPECT_FALSE(network->CurrentBanner().has_value());
}

TEST_F(MediationAdsTest, FailureTextAndDebugTextCarryTheCodeAndDescription) {
    auto ads = Make();
    std::string failure;
    ads->RequestInterstitial([] {}, [&](const std::string& error) { failure = error; });
    network->Events().OnInterstitialAdLoadFailedEvent.Raise(AdError{5, "x"});
    // The code appears twice and the description follows, so AdError{5, "x"} becomes "5(5) x". No
    // frame is stepped first: the handler has already run inside Raise.
    EXPECT_EQ(failure, "5(5) x");
    // The debug text waits for the main thread's next turn.
    EXPECT_TRUE(texts.empty());
    Frame();
    Frame();
    // One raise gives one text even over two frames. The assertion also guards the index below.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "AdNetworkEvents.OnInterstitialAdLoadFailedEvent(error.code=5; error.description=x; "
                        "error.errorCode=5)");
}

TEST_F(MediationAdsTest, EveryHandledEventPublishesItsDebugText) {
    auto ads = Make();
    auto& events = network->Events();
    const AdError error{7, "why"};
    // No request has been made, so there are no handlers to call; the debug texts must be
    // published all the same.
    events.OnBannerAdLoadedEvent.Raise();
    events.OnBannerAdLoadFailedEvent.Raise(error);
    events.OnBannerAdClickedEvent.Raise();
    events.OnBannerAdScreenPresentedEvent.Raise();
    events.OnBannerAdScreenDismissedEvent.Raise();
    events.OnBannerAdLeftApplicationEvent.Raise();
    events.OnInterstitialAdReadyEvent.Raise();
    events.OnInterstitialAdLoadFailedEvent.Raise(error);
    events.OnInterstitialAdShowSucceededEvent.Raise();
    events.OnInterstitialAdShowFailedEvent.Raise(error);
    events.OnInterstitialAdClickedEvent.Raise();
    events.OnInterstitialAdOpenedEvent.Raise();
    events.OnInterstitialAdClosedEvent.Raise();
    Frame();
    Frame();
    const std::string failure = "(error.code=7; error.description=why; error.errorCode=7)";
    // ElementsAre checks count and order, so the texts have to come out in the order the events
    // were raised.
    EXPECT_THAT(texts, ElementsAre("AdNetworkEvents.OnBannerAdLoadedEvent()",
                                   "AdNetworkEvents.OnBannerAdLoadFailedEvent" + failure,
                                   "AdNetworkEvents.OnBannerAdClickedEvent()",
                                   "AdNetworkEvents.OnBannerAdScreenPresentedEvent()",
                                   "AdNetworkEvents.OnBannerAdScreenDismissedEvent()",
                                   "AdNetworkEvents.OnBannerAdLeftApplicationEvent()",
                                   "AdNetworkEvents.OnInterstitialAdReadyEvent()",
                                   "AdNetworkEvents.OnInterstitialAdLoadFailedEvent" + failure,
                                   "AdNetworkEvents.OnInterstitialAdShowSucceededEvent()",
                                   "AdNetworkEvents.OnInterstitialAdShowFailedEvent" + failure,
                                   "AdNetworkEvents.OnInterstitialAdClickedEvent()",
                                   "AdNetworkEvents.OnInterstitialAdOpenedEvent()",
                                   "AdNetworkEvents.OnInterstitialAdClosedEvent()"));
}

TEST_F(MediationAdsTest, EventsBeforeAnyRequestCallNothingAndOnlyTheLatestHandlersAreCalled) {
    auto ads = Make();
    // Nothing has been requested or shown yet, so the adapter has no handler for these events and
    // must get through them without calling one.
    network->Events().OnBannerAdLoadedEvent.Raise();
    network->Events().OnInterstitialAdShowSucceededEvent.Raise();
    int first = 0;
    int second = 0;
    ads->RequestInterstitial([&] { ++first; }, [](const std::string&) {});
    // The second request overwrites the handlers of the first, whose caller is then not told of
    // the result: the one ready event gives 0 and 1.
    ads->RequestInterstitial([&] { ++second; }, [](const std::string&) {});
    network->Events().OnInterstitialAdReadyEvent.Raise();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(MediationAdsTest, AHandlerThatRequestsAgainAtOnceIsSafe) {
    auto ads = Make();
    int failures = 0;
    // A named std::function captured by reference, so that the failure handler can start the same
    // request again from inside itself.
    std::function<void()> request = [&] {
        ads->RequestInterstitial([] {},
                                 [&](const std::string&) {
                                     // Replaces the very handler that is running.
                                     if (++failures < 3) {
                                         // Storing the new handler would destroy the captures of
                                         // the one still running unless the adapter keeps that one
                                         // alive for the length of the call.
                                         request();
                                     }
                                 });
    };
    request();
    network->Events().OnInterstitialAdLoadFailedEvent.Raise(AdError{1, "a"});
    network->Events().OnInterstitialAdLoadFailedEvent.Raise(AdError{1, "b"});
    network->Events().OnInterstitialAdLoadFailedEvent.Raise(AdError{1, "c"});
    // The first two failures request again and the third does not. Reaching 3 needs each raise to
    // find the handler stored during the raise before it.
    EXPECT_EQ(failures, 3);
}

TEST_F(MediationAdsTest, ShowCallsOpeningFirstAndClosedOnceOnTheNextShowSucceeded) {
    auto ads = Make();
    ads->RequestInterstitial([] {}, [](const std::string&) {});
    Frame(0.5);
    Frame();
    // Without a loaded ad the show would fail and the order checked below could not come about.
    ASSERT_TRUE(ads->IsInterstitialLoaded());
    std::vector<std::string> order;
    // A second listener on the network's own event, there to record where that event falls among
    // the adapter's handler calls.
    network->Events().OnInterstitialAdOpenedEvent.Add([&] { order.push_back("network opened"); });
    ads->ShowInterstitial([&] { order.push_back("opening"); }, [&] { order.push_back("closed"); });
    // The opening handler runs inside ShowInterstitial, before a frame is stepped; the network's
    // opened event needs the next frame.
    EXPECT_THAT(order, ElementsAre("opening"));
    EXPECT_TRUE(network->CurrentInterstitial().has_value());
    Frame();
    // The closed handler follows the show-succeeded event, not the end of the ad: the test closes
    // the interstitial only further down.
    EXPECT_THAT(order, ElementsAre("opening", "network opened", "closed"));
    network->Events().OnInterstitialAdShowSucceededEvent.Raise();
    // The handler stays stored after use, so the event raised by hand takes the count from 1 to 2.
    EXPECT_EQ(std::count(order.begin(), order.end(), "closed"), 2)
        << "a later show-succeeded calls the latest handler";
    network->CloseInterstitial();
    Frame();
    EXPECT_FALSE(network->CurrentInterstitial().has_value());
}

TEST_F(MediationAdsTest, FailedShowCallsNoHandler) {
    auto ads = Make();
    int calls = 0;
    // Nothing was requested, so there is no ad to show. The network answers with its show-failed
    // event, which leaves the closed handler uncalled and publishes only a debug text.
    ads->ShowInterstitial([] {}, [&] { ++calls; });
    Frame();
    EXPECT_EQ(calls, 0);
    Frame();
    EXPECT_THAT(
        texts,
        ElementsAre("AdNetworkEvents.OnInterstitialAdShowFailedEvent(error.code=520; error.description=No "
                    "ads to show; error.errorCode=520)"));
}

TEST_F(MediationAdsTest, StartsTheNetworkTwiceWithRewardedVideosAndChecksIntegrationInDebugMode) {
    auto ads = Make(true, true);
    const auto lines = capture->Messages(LogLevel::Info);
    std::vector<std::string> interesting;
    for (const auto& line : lines) {
        // Keeps only the start-up and integration lines, in the order logged, so that other Info
        // messages do not disturb the comparison.
        if (line.find("LocalNetwork: init") == 0 || line.find("Integration check") != std::string::npos) {
            interesting.push_back(line);
        }
    }
    EXPECT_THAT(interesting, ElementsAre("LocalNetwork: init with an app key, units: interstitial, banner",
                                         "LocalNetwork: init with an app key, units: rewardedvideo",
                                         "--------------- Integration check ---------------"));
    EXPECT_TRUE(network->AdaptersDebug());
    EXPECT_TRUE(ads->DebugEnabled());
    EXPECT_FALSE(capture->ContainsAny("app-key")) << "the app key is a credential";
    EXPECT_TRUE(network->IsInitialized(Platform::Sdk::AdUnit::RewardedVideo));
    EXPECT_FALSE(ads->IsRewardedLoaded());
    int calls = 0;
    ads->RequestRewarded([&] { ++calls; }, [&](const std::string&) { ++calls; });
    // Two seconds is well past the half second after which the banner and interstitial tests get
    // their answers, so zero calls means that neither handler is used for a rewarded request, even
    // with the unit initialized.
    Frame(2.0);
    Frame();
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(ads->IsRewardedLoaded());
}

TEST_F(MediationAdsTest, WithoutDebugModeNoIntegrationCheck) {
    auto ads = Make(false, false);
    EXPECT_FALSE(capture->ContainsAny("Integration check"));
    EXPECT_FALSE(network->AdaptersDebug());
    // Rewarded videos depend on their own constructor flag, not on debug mode; both are off here.
    EXPECT_FALSE(network->IsInitialized(Platform::Sdk::AdUnit::RewardedVideo));
}

TEST(MediationAdsFactoryTest, PicksTheAppKeyOfThePlatform) {
    Platform::Runtime::ScopedLogCapture capture;
    Tavrin::Base::Framework::Config::AppBaseConfig config;
    config.MediationAndroidAppKey = "android-key";
    config.MediationIosAppKey = "";
    // The log says only whether a key was passed, not which one, so the expected text stands for
    // the key chosen. Linux is expected to give the same line as Android.
    const struct {
        Platform::Runtime::RuntimePlatform Platform;
        const char* Expected;
    } cases[] = {{Platform::Runtime::RuntimePlatform::Android, "with an app key"},
                 {Platform::Runtime::RuntimePlatform::IPhonePlayer, "without an app key"},
                 {Platform::Runtime::RuntimePlatform::LinuxPlayer, "with an app key"}};
    // The platform is process-wide state, so it is saved here and put back after the loop for the
    // tests that follow.
    const auto previous = Platform::Runtime::Application::Platform();
    for (const auto& c : cases) {
        Platform::Runtime::Application::SetPlatform(c.Platform);
        // Without this, a line logged for the platform before could satisfy the check for this
        // one.
        capture->Clear();
        auto network = std::make_shared<AdNetwork>();
        auto ads = Infrastructure::MediationAdsFactory::Create(config, network);
        // EXPECT and not ASSERT: a failure must not leave the test before the platform is
        // restored.
        EXPECT_TRUE(capture->Contains(LogLevel::Info, c.Expected)) << static_cast<int>(c.Platform);
    }
    Platform::Runtime::Application::SetPlatform(previous);
}

} // namespace
