#pragma once

#include <functional>

namespace Tavrin::Base::Framework::Ads::Domain {

// What screens may ask of the ad policy.
class AdShower {
public:
    virtual ~AdShower() = default;
    // True when a show was started; false when skipped for pacing or nothing was loaded.
    virtual bool TryToShowInterstitial() = 0;
    virtual void TryToShowRewardedVideo(std::function<void()> onReward) = 0;
};

} // namespace Tavrin::Base::Framework::Ads::Domain
