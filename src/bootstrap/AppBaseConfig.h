/*
 * Holds the settings BaseInit reads at start-up: it loads SceneToLoad, hands
 * ProductAnalyticsApiKey to the metrics and passes the whole object to the provider that creates
 * the ad services.
 */
#pragma once

#include "platform/engine/Asset.h"

#include <cstdint>
#include <string>

namespace Tavrin::Base::Framework::Config {

// Settings of the base framework, authored per build in Resources/configReference.json.
class AppBaseConfig : public Platform::Runtime::Asset {
public:
    std::string SceneToLoad;
    bool MediationDebug = false;
    std::string MediationAndroidAppKey;
    std::string MediationIosAppKey;
    float SecondsToRetryAdRequests = 3.0f;
    float MinimumSecondsBetweenInterstitials = 7.0f;
    bool EnableRewardedVideos = false;
    std::string ProductAnalyticsApiKey;
    std::int32_t SessionsToSnooze = 6;
};

} // namespace Tavrin::Base::Framework::Config
