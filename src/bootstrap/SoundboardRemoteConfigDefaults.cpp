/*
 * Hands out a one-entry table, config_gameplay_seconds to 18, by reference to a function-local
 * static that outlives the call.
 */
#include "bootstrap/SoundboardRemoteConfigDefaults.h"

namespace Tavrin::Soundboard::Framework::Bootstrap {

const Platform::Sdk::Properties& SoundboardRemoteConfigDefaults::Get() const {
    static const Platform::Sdk::Properties defaults{{ConfigGameplaySeconds, ConfigGameplaySecondsDefault}};
    return defaults;
}

} // namespace Tavrin::Soundboard::Framework::Bootstrap
