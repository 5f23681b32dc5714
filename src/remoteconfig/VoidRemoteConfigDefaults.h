#pragma once

#include "remoteconfig/RemoteConfigDefaults.h"

namespace Tavrin::Base::Framework::RemoteConfig::Domain {

// For apps without defaults: an empty table.
class VoidRemoteConfigDefaults final : public RemoteConfigDefaults {
public:
    const Platform::Sdk::Properties& Get() const override;
};

} // namespace Tavrin::Base::Framework::RemoteConfig::Domain
