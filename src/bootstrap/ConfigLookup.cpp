/*
 * Turns the single resource name "configReference" into the settings of either framework. Each
 * lookup loads the reference as its own type, then follows the pointer inside it, and throws
 * SetupException at whichever step fails, so a caller never receives a null pointer. The
 * registrations at the end tie the class and field names used in resource files to the C++
 * members.
 */
#include "bootstrap/ConfigLookup.h"

#include "bootstrap/AppBaseConfigReference.h"
#include "bootstrap/SoundboardConfigReference.h"
#include "platform/engine/Resources.h"

namespace Tavrin::Base::Framework::Config {

using Soundboard::Framework::Config::SoundboardConfig;
using Soundboard::Framework::Config::SoundboardConfigReference;

namespace {
constexpr const char* ReferenceName = "configReference";
}

std::shared_ptr<AppBaseConfig> FindAppBaseConfig() {
    const auto reference = Platform::Runtime::Resources::Load<AppBaseConfigReference>(ReferenceName);
    if (!reference) {
        throw SetupException(
            "[ERROR] No `configReference` asset found! Create a `AppBaseConfigReference` instance "
            "named `configReference` inside `Resources`.");
    }
    // The reference exists but its pointer was left empty; a separate message tells this apart
    // from a missing asset.
    if (!reference->AppBaseConfig) {
        throw SetupException("[ERROR] No AppBaseConfig is set in the 'configReference' asset.");
    }
    return reference->AppBaseConfig;
}

std::shared_ptr<SoundboardConfig> FindSoundboardConfig() {
    // Same resource name as in FindAppBaseConfig but a more derived type, since a plain
    // AppBaseConfigReference has no SoundboardConfig member to read.
    const auto reference = Platform::Runtime::Resources::Load<SoundboardConfigReference>(ReferenceName);
    if (!reference) {
        throw SetupException("[ERROR] No `configReference` asset found! Create a `SoundboardConfigReference` "
                             "instance named `configReference` inside `Resources`.");
    }
    if (!reference->SoundboardConfig) {
        throw SetupException("[ERROR] No SoundboardConfig is set in the 'configReference' asset.");
    }
    return reference->SoundboardConfig;
}

void RegisterConfigAssets(Platform::Runtime::AssetRegistry& registry) {
    // The strings are independent of the C++ identifiers: renaming a member does not rename its
    // key.
    registry.Register<AppBaseConfig>("AppBaseConfig")
        .Field("SceneToLoad", &AppBaseConfig::SceneToLoad)
        .Field("MediationDebug", &AppBaseConfig::MediationDebug)
        .Field("MediationAndroidAppKey", &AppBaseConfig::MediationAndroidAppKey)
        .Field("MediationIosAppKey", &AppBaseConfig::MediationIosAppKey)
        .Field("SecondsToRetryAdRequests", &AppBaseConfig::SecondsToRetryAdRequests)
        .Field("MinimumSecondsBetweenInterstitials", &AppBaseConfig::MinimumSecondsBetweenInterstitials)
        .Field("EnableRewardedVideos", &AppBaseConfig::EnableRewardedVideos)
        .Field("ProductAnalyticsApiKey", &AppBaseConfig::ProductAnalyticsApiKey)
        .Field("SessionsToSnooze", &AppBaseConfig::SessionsToSnooze);
    registry.Register<SoundboardConfig>("SoundboardConfig")
        .Field("SceneToLoad", &SoundboardConfig::SceneToLoad)
        .Field("SessionsToShowFirstTime", &SoundboardConfig::SessionsToShowFirstTime);
    registry.Register<AppBaseConfigReference>("AppBaseConfigReference")
        .Field("AppBaseConfig", &AppBaseConfigReference::AppBaseConfig);
    // Base links this record to the parent registered just above, which is where the AppBaseConfig
    // field is described; only the added pointer is listed here.
    registry.Register<SoundboardConfigReference>("SoundboardConfigReference")
        .Base<AppBaseConfigReference>()
        .Field("SoundboardConfig", &SoundboardConfigReference::SoundboardConfig);
}

} // namespace Tavrin::Base::Framework::Config
