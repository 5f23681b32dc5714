#pragma once

#include "platform/rx/Observable.h"
#include "platform/rx/Unit.h"
#include "platform/sdk/RemoteConfig.h"
#include "remoteconfig/DynamicConfigService.h"
#include "remoteconfig/RemoteConfigDefaults.h"

#include <memory>
#include <string>

namespace Tavrin::Base::Framework::RemoteConfig::Infrastructure {

// Remote configuration over the SDK: once the cloud SDK is ready it installs the defaults, fetches
// once and activates what arrived, logging each outcome. Lookups answer the SDK's current value.
class RemoteConfigAdapter final : public Domain::DynamicConfigService {
public:
    // Waits for CloudAppAdapter::InitializedEmitter and uses the SDK's shared instance.
    explicit RemoteConfigAdapter(std::shared_ptr<Domain::RemoteConfigDefaults> defaults);
    RemoteConfigAdapter(std::shared_ptr<Domain::RemoteConfigDefaults> defaults,
                        std::shared_ptr<Platform::Sdk::RemoteConfig> sdk,
                        Platform::Rx::Observable<Platform::Rx::Unit> initialized);

    std::string GetValue(const std::string& key) override;

    // Fetch outcomes handled so far in this process, by every adapter (a headless player waits for
    // the first before it starts a game, since its clock runs ahead of the fetch).
    static int CompletedFetches();

private:
    using SdkHandle = std::shared_ptr<Platform::Sdk::RemoteConfig>;

    static void Initialize(const Domain::RemoteConfigDefaults& defaults, const SdkHandle& sdk);
    static void InitializeDefaults(const Domain::RemoteConfigDefaults& defaults, const SdkHandle& sdk);
    static Platform::Sdk::Task<Platform::Sdk::TaskDone> FetchDataAsync(const SdkHandle& sdk);
    static void FetchComplete(const Platform::Sdk::Task<Platform::Sdk::TaskDone>& task, const SdkHandle& sdk);
    static void DisplayAllKeys(const SdkHandle& sdk);

    // Empty: the SDK's shared instance at each call.
    SdkHandle sdk;
};

} // namespace Tavrin::Base::Framework::RemoteConfig::Infrastructure
