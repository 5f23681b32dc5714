/*
 * Keeps ads in supply by chaining each request to the outcome of the one before. The constructor
 * starts the requests; a failure leads through AfterRetryDelay back to the same request function,
 * and closing an interstitial or rewarded video asks for the next one. A loaded banner is shown at
 * once, which ends its chain, while the other kinds wait for a TryToShow call. All of this works
 * on one shared State, which the callbacks hold weakly, so the chains stop when the service is
 * destroyed.
 */
#include "ads/AutoRequestAdsService.h"

#include "metrics/BaseMetrics.h"
#include "platform/engine/Time.h"
#include "reactive/ObservableEx.h"

namespace Tavrin::Base::Framework::Ads::Domain {

namespace {

// The stamp and the pacing check must read this same clock, or their difference would mean
// nothing.
float GameTime() {
    return static_cast<float>(Platform::Runtime::Time::ScaledTime());
}

} // namespace

AutoRequestAdsService::AutoRequestAdsService(std::shared_ptr<AdsService> adsService,
                                             std::shared_ptr<Metrics::Domain::BaseMetrics> baseMetrics,
                                             float secondsToRetryRequests,
                                             float minimumSecondsBetweenInterstitials,
                                             bool enableRewardedVideos)
    : state(std::make_shared<State>()) {
    // No stamp means no interstitial has closed yet, so pacing does not hold back the first one.
    state->lastInterstitialStamp = Platform::Rx::Nothing;
    state->adsService = std::move(adsService);
    state->baseMetrics = std::move(baseMetrics);
    state->secondsToRetryRequests = secondsToRetryRequests;
    state->minimumSecondsBetweenInterstitials = minimumSecondsBetweenInterstitials;
    // Requests come after every field is set, because they use the metrics and the network at once
    // and a handler may run before the request call returns.
    RequestAndShowBanner(state);
    RequestInterstitial(state);
    if (enableRewardedVideos) {
        RequestRewardedVideo(state);
    }
}

// Takes a plain function pointer so that all three request functions can share it. The timer holds
// only a weak reference: a pending retry neither keeps the state alive nor runs after it is gone.
void AutoRequestAdsService::AfterRetryDelay(const std::shared_ptr<State>& state,
                                            void (*request)(const std::shared_ptr<State>&)) {
    std::weak_ptr<State> weak = state;
    Base::Utils::RxUtils::ObservableEx::Timer(state->secondsToRetryRequests).Subscribe([weak, request] {
        if (const auto alive = weak.lock()) {
            request(alive);
        }
    });
}

void AutoRequestAdsService::RequestAndShowBanner(const std::shared_ptr<State>& state) {
    state->baseMetrics->BannerRequested();
    std::weak_ptr<State> weak = state;
    state->adsService->RequestBanner(
        [weak] {
            if (const auto alive = weak.lock()) {
                alive->baseMetrics->BannerLoaded();
                alive->adsService->ShowBanner();
            }
        },
        [weak](const std::string& error) {
            if (const auto alive = weak.lock()) {
                alive->baseMetrics->BannerLoadFailed(error);
                AfterRetryDelay(alive, &RequestAndShowBanner);
            }
        });
}

// Loading only reports a metric. Whether an ad is ready is asked of the network at show time, so
// there is no flag here to keep in step.
void AutoRequestAdsService::RequestInterstitial(const std::shared_ptr<State>& state) {
    state->baseMetrics->InterstitialRequested();
    std::weak_ptr<State> weak = state;
    state->adsService->RequestInterstitial(
        [weak] {
            if (const auto alive = weak.lock()) {
                alive->baseMetrics->InterstitialLoaded();
            }
        },
        [weak](const std::string& error) {
            if (const auto alive = weak.lock()) {
                alive->baseMetrics->InterstitialLoadFailed(error);
                AfterRetryDelay(alive, &RequestInterstitial);
            }
        });
}

void AutoRequestAdsService::RequestRewardedVideo(const std::shared_ptr<State>& state) {
    state->baseMetrics->RewardedVideoRequested();
    std::weak_ptr<State> weak = state;
    state->adsService->RequestRewarded(
        [weak] {
            if (const auto alive = weak.lock()) {
                alive->baseMetrics->RewardedVideoLoaded();
            }
        },
        [weak](const std::string& error) {
            if (const auto alive = weak.lock()) {
                alive->baseMetrics->RewardedVideoLoadFailed(error);
                AfterRetryDelay(alive, &RequestRewardedVideo);
            }
        });
}

bool AutoRequestAdsService::TryToShowInterstitial() {
    // With a minimum of 7 seconds and a last stamp of 20, a call at 26.9 is skipped and one at 27
    // passes. Without a stamp the limit is -10000 + 7 = -9993, which any game time from zero up
    // has passed.
    const float last = state->lastInterstitialStamp.OrElse(-10000.0f);
    const float now = GameTime();
    if (now < last + state->minimumSecondsBetweenInterstitials) {
        state->baseMetrics->InterstitialSkipped();
        return false;
    }
    // Checked after pacing, so a call that comes too early counts as skipped and not as a failed
    // show, even when nothing is loaded.
    if (!state->adsService->IsInterstitialLoaded()) {
        state->baseMetrics->InterstitialShowFailed();
        return false;
    }
    std::weak_ptr<State> weak = state;
    state->adsService->ShowInterstitial(
        [weak] {
            if (const auto alive = weak.lock()) {
                alive->baseMetrics->InterstitialShowed();
            }
        },
        [weak] {
            if (const auto alive = weak.lock()) {
                // The pause is measured from the moment onClosed runs, not from the call that
                // started the show, so the length of the ad does not eat into it.
                alive->lastInterstitialStamp = GameTime();
                RequestInterstitial(alive);
            }
        });
    return true;
}

// Rewarded videos are not paced and leave the interstitial stamp alone. When none is loaded,
// onReward is dropped without being called.
void AutoRequestAdsService::TryToShowRewardedVideo(std::function<void()> onReward) {
    if (!state->adsService->IsRewardedLoaded()) {
        state->baseMetrics->RewardedVideoShowFailed();
        return;
    }
    std::weak_ptr<State> weak = state;
    state->adsService->ShowRewarded(
        [weak] {
            if (const auto alive = weak.lock()) {
                alive->baseMetrics->RewardedVideoShowed();
            }
        },
        [weak] {
            if (const auto alive = weak.lock()) {
                RequestRewardedVideo(alive);
            }
        },
        [weak, onReward = std::move(onReward)] {
            if (const auto alive = weak.lock()) {
                alive->baseMetrics->RewardedVideoReward();
            }
            // Outside the weak check on purpose: the caller's reward is still given if the service
            // has gone meanwhile. The test is needed because calling an empty std::function
            // throws.
            if (onReward) {
                onReward();
            }
        });
}

} // namespace Tavrin::Base::Framework::Ads::Domain
