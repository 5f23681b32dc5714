/*
 * Picks the ad adapter's constructor arguments from the base settings: both builders pass the same
 * debug and rewarded-video switches, and only the app key differs. The caller's agent is moved
 * through to the adapter, so a null one arrives there as null.
 */
#include "ads/MediationAdsFactory.h"

#include "bootstrap/AppBaseConfig.h"
#include "platform/engine/Application.h"

namespace Tavrin::Base::Framework::Ads::Infrastructure {

std::shared_ptr<MediationAds> MediationAdsFactory::Create(const Config::AppBaseConfig& config,
                                                          std::shared_ptr<Platform::Sdk::AdNetwork> agent) {
    // The check runs at call time against the runtime's reported platform, not the build target,
    // so one binary can take either branch.
    if (Platform::Runtime::Application::Platform() == Platform::Runtime::RuntimePlatform::IPhonePlayer) {
        return CreateForIos(config, std::move(agent));
    }
    // This is the fallback for whatever is not iOS, so a newly supported platform gets the Android
    // key until it has a branch here.
    return CreateForAndroid(config, std::move(agent));
}

std::shared_ptr<MediationAds>
MediationAdsFactory::CreateForAndroid(const Config::AppBaseConfig& config,
                                      std::shared_ptr<Platform::Sdk::AdNetwork> agent) {
    return std::make_shared<MediationAds>(config.MediationDebug, config.MediationAndroidAppKey,
                                          config.EnableRewardedVideos, std::move(agent));
}

std::shared_ptr<MediationAds>
MediationAdsFactory::CreateForIos(const Config::AppBaseConfig& config,
                                  std::shared_ptr<Platform::Sdk::AdNetwork> agent) {
    return std::make_shared<MediationAds>(config.MediationDebug, config.MediationIosAppKey,
                                          config.EnableRewardedVideos, std::move(agent));
}

} // namespace Tavrin::Base::Framework::Ads::Infrastructure
