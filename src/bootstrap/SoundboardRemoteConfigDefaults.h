#pragma once

#include "platform/sdk/Properties.h"
#include "remoteconfig/RemoteConfigDefaults.h"

#include <cstdint>

namespace Tavrin::Soundboard::Framework::Bootstrap {

// The soundboard's remote-configuration defaults: the game length.
class SoundboardRemoteConfigDefaults : public Base::Framework::RemoteConfig::Domain::RemoteConfigDefaults {
public:
    static constexpr const char* ConfigGameplaySeconds = "config_gameplay_seconds";
    static constexpr std::int32_t ConfigGameplaySecondsDefault = 18;

    // The same table on every call, built on first use.
    const Platform::Sdk::Properties& Get() const override;
};

} // namespace Tavrin::Soundboard::Framework::Bootstrap
