#pragma once

#include "ads/MediationAds.h"

#include <memory>

namespace Tavrin::Base::Framework::Config {
class AppBaseConfig;
}

namespace Tavrin::Base::Framework::Ads::Infrastructure {

// Builds the one ad adapter from the base settings, with the app key of the platform.
class MediationAdsFactory {
public:
    MediationAdsFactory() = delete;

    // iOS uses the iOS key; Android and every other platform (the desktop emulates an Android
    // device) use the Android key.
    static std::shared_ptr<MediationAds> Create(const Config::AppBaseConfig& config,
                                                std::shared_ptr<Platform::Sdk::AdNetwork> agent = nullptr);

private:
    static std::shared_ptr<MediationAds> CreateForAndroid(const Config::AppBaseConfig& config,
                                                          std::shared_ptr<Platform::Sdk::AdNetwork> agent);
    static std::shared_ptr<MediationAds> CreateForIos(const Config::AppBaseConfig& config,
                                                      std::shared_ptr<Platform::Sdk::AdNetwork> agent);
};

} // namespace Tavrin::Base::Framework::Ads::Infrastructure
