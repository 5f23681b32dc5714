#pragma once

#include "bootstrap/SoundboardRemoteConfigDefaults.h"

#include <memory>

namespace Tavrin::Base::Framework::RemoteConfig::Domain {
class DynamicConfigService;
}

namespace Tavrin::Soundboard::Framework::Bootstrap {

// Builds the remote-configuration adapter, whose folder sits above the bootstrap. The player installs
// one through SoundboardInit::SetServiceProvider; without it DynamicConfigService stays empty and the
// game length falls back to its built-in default.
class SoundboardServiceProvider {
public:
    virtual ~SoundboardServiceProvider() = default;
    // RemoteConfigAdapter(defaults).
    virtual std::shared_ptr<Base::Framework::RemoteConfig::Domain::DynamicConfigService>
    CreateDynamicConfigService(std::shared_ptr<SoundboardRemoteConfigDefaults> defaults) = 0;
};

} // namespace Tavrin::Soundboard::Framework::Bootstrap
