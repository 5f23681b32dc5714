#pragma once

#include "platform/sdk/Properties.h"

namespace Tavrin::Base::Framework::RemoteConfig::Domain {

// The values remote configuration answers until the service has sent its own.
class RemoteConfigDefaults {
public:
    virtual ~RemoteConfigDefaults() = default;
    virtual const Platform::Sdk::Properties& Get() const = 0;
};

} // namespace Tavrin::Base::Framework::RemoteConfig::Domain
