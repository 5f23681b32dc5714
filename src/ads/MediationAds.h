#pragma once

#include "ads/AdsService.h"
#include "platform/rx/Subject.h"
#include "platform/sdk/AdNetwork.h"

#include <memory>
#include <string>
#include <vector>

namespace Tavrin::Base::Framework::Ads::Infrastructure {

// AdsService over the ad network: starts it with the app key and units, turns its banner and
// interstitial events into calls of the latest request's or show's handlers, and publishes a debug
// text for every event on the main thread. Rewarded videos are not connected: a request never
// answers and nothing is ever loaded.
class MediationAds final : public Domain::AdsService {
public:
    MediationAds(bool debugMode, const std::string& appKey, bool enableRewardedVideos);
    // With the network given (tests); null means the shared agent.
    MediationAds(bool debugMode, const std::string& appKey, bool enableRewardedVideos,
                 std::shared_ptr<Platform::Sdk::AdNetwork> agent);
    ~MediationAds() override;
    MediationAds(const MediationAds&) = delete;
    MediationAds& operator=(const MediationAds&) = delete;

    Platform::Rx::Observable<std::string> OnCallback() override;
    bool DebugEnabled() override;
    void RequestBanner(Domain::AdHandler onLoaded, Domain::AdFailureHandler onFailedToLoad) override;
    void ShowBanner() override;
    void HideBanner() override;
    void RequestInterstitial(Domain::AdHandler onLoaded, Domain::AdFailureHandler onFailedToLoad) override;
    bool IsInterstitialLoaded() override;
    void ShowInterstitial(Domain::AdHandler onOpening, Domain::AdHandler onClosed) override;
    void RequestRewarded(Domain::AdHandler onLoaded, Domain::AdFailureHandler onFailedToLoad) override;
    bool IsRewardedLoaded() override;
    void ShowRewarded(Domain::AdHandler onOpening, Domain::AdHandler onClosed,
                      Domain::AdHandler onReward) override;

    // "<code>(<code>) <description>", the text a failed handler receives.
    static std::string FailureText(const Platform::Sdk::AdError& error);
    // The event's identifier and "()", or for a failure "(error.code=...; error.description=...;
    // error.errorCode=...)".
    static std::string DebugText(const std::string& identifier);
    static std::string DebugText(const std::string& identifier, const Platform::Sdk::AdError& error);

private:
    // Reached by the network's event handlers, which are removed when the adapter goes.
    struct Handlers {
        Domain::AdHandler onBannerAdLoaded = [] {};
        Domain::AdFailureHandler onBannerAdLoadFailed = [](const std::string&) {};
        Domain::AdHandler onInterstitialAdReady = [] {};
        Domain::AdFailureHandler onInterstitialAdLoadFailed = [](const std::string&) {};
        Domain::AdHandler onInterstitialAdShowSucceeded = [] {};
    };

    void InitializeBanners();
    void InitializeInterstitials();
    void Callback(const std::string& text);
    template <class Event, class Handler>
    void Subscribe(Event& event, Handler handler);

    std::shared_ptr<Handlers> handlers;
    bool debugMode = false;
    Platform::Rx::Subject<std::string> callbackSubject;
    std::shared_ptr<Platform::Sdk::AdNetwork> agent;
    std::vector<std::function<void()>> unsubscribe;
};

} // namespace Tavrin::Base::Framework::Ads::Infrastructure
