#pragma once

#include "ads/AdShower.h"
#include "ads/AdsService.h"
#include "platform/rx/Maybe.h"

#include <memory>

namespace Tavrin::Base::Framework::Metrics::Domain {
class BaseMetrics;
}

namespace Tavrin::Base::Framework::Ads::Domain {

// The ad policy: keeps a banner requested and shown, an interstitial (and, when enabled, a rewarded
// video) requested, retries every failed request after a fixed delay without limit, and keeps
// interstitials a minimum time apart. Every step is reported to the metrics hub. Main thread.
class AutoRequestAdsService final : public AdShower {
public:
    AutoRequestAdsService(std::shared_ptr<AdsService> adsService,
                          std::shared_ptr<Metrics::Domain::BaseMetrics> baseMetrics,
                          float secondsToRetryRequests, float minimumSecondsBetweenInterstitials,
                          bool enableRewardedVideos);

    bool TryToShowInterstitial() override;
    void TryToShowRewardedVideo(std::function<void()> onReward) override;

private:
    // Shared with the handlers and timers, which may outlive the service object.
    struct State {
        std::shared_ptr<AdsService> adsService;
        std::shared_ptr<Metrics::Domain::BaseMetrics> baseMetrics;
        float secondsToRetryRequests = 3.0f;
        float minimumSecondsBetweenInterstitials = 7.0f;
        Platform::Rx::Maybe<float> lastInterstitialStamp;
    };

    static void RequestAndShowBanner(const std::shared_ptr<State>& state);
    static void RequestInterstitial(const std::shared_ptr<State>& state);
    static void RequestRewardedVideo(const std::shared_ptr<State>& state);
    static void AfterRetryDelay(const std::shared_ptr<State>& state,
                                void (*request)(const std::shared_ptr<State>&));

    std::shared_ptr<State> state;
};

} // namespace Tavrin::Base::Framework::Ads::Domain
