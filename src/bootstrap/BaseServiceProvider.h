#pragma once

#include "platform/rx/Observable.h"

#include <memory>
#include <string>

namespace Tavrin::Base::Framework::Config {
class AppBaseConfig;
}
namespace Tavrin::Base::Framework::Metrics::Domain {
class BaseMetrics;
}
namespace Tavrin::Base::Framework::Ads::Domain {
class AdShower;
}
namespace Tavrin::Base::Framework::Cloud::Infrastructure {
class CloudAppAdapter;
}

namespace Tavrin::Base::Framework::Bootstrap {

// Builds the base services whose folders sit above the bootstrap (the ad adapter and policy, the
// cloud adapter) and forwards the pause hook to the ad SDK. The player installs one through
// BaseInit::SetServiceProvider before the boot scene loads; without one those registry entries
// stay empty and the pause hook does nothing.
class BaseServiceProvider {
public:
    struct AdServices {
        // The ad policy (AutoRequestAdsService), built from the mediation adapter.
        std::shared_ptr<Ads::Domain::AdShower> AdShower;
        // The mediation adapter's OnCallback() stream.
        Platform::Rx::Observable<std::string> OnAdDebugCallback;
    };

    virtual ~BaseServiceProvider() = default;

    // Steps b and c of the service set-up: MediationAdsFactory.Create(config), then
    // AutoRequestAdsService(ads, metrics, retry delay, minimum interval, rewarded videos).
    virtual AdServices CreateAds(const std::shared_ptr<Config::AppBaseConfig>& config,
                                 const std::shared_ptr<Metrics::Domain::BaseMetrics>& metrics) = 0;
    // Step d: the CloudAppAdapter (its construction starts the cloud SDK's start-up check).
    virtual std::shared_ptr<Cloud::Infrastructure::CloudAppAdapter> CreateCloudApp() = 0;
    // The ad mediation SDK's application-pause notification.
    virtual void OnApplicationPause(bool isPaused) = 0;
};

} // namespace Tavrin::Base::Framework::Bootstrap
