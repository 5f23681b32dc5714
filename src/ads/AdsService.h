#pragma once

#include "platform/rx/Observable.h"

#include <functional>
#include <string>

namespace Tavrin::Base::Framework::Ads::Domain {

using AdHandler = std::function<void()>;
using AdFailureHandler = std::function<void(const std::string& error)>;

// The ad network as the policy sees it. A request calls exactly one of its two handlers when the
// network answers; a show calls onOpening as it starts and onClosed when the ad is done.
class AdsService {
public:
    virtual ~AdsService() = default;

    // Debug texts of the network's events.
    virtual Platform::Rx::Observable<std::string> OnCallback() = 0;
    virtual bool DebugEnabled() = 0;
    virtual void RequestBanner(AdHandler onLoaded, AdFailureHandler onFailedToLoad) = 0;
    virtual void ShowBanner() = 0;
    virtual void HideBanner() = 0;
    virtual void RequestInterstitial(AdHandler onLoaded, AdFailureHandler onFailedToLoad) = 0;
    virtual bool IsInterstitialLoaded() = 0;
    virtual void ShowInterstitial(AdHandler onOpening, AdHandler onClosed) = 0;
    virtual void RequestRewarded(AdHandler onLoaded, AdFailureHandler onFailedToLoad) = 0;
    virtual bool IsRewardedLoaded() = 0;
    virtual void ShowRewarded(AdHandler onOpening, AdHandler onClosed, AdHandler onReward) = 0;
};

} // namespace Tavrin::Base::Framework::Ads::Domain
