#include "remoteconfig/VoidRemoteConfigDefaults.h"

namespace Tavrin::Base::Framework::RemoteConfig::Domain {

const Platform::Sdk::Properties& VoidRemoteConfigDefaults::Get() const {
    // Read-only, so one empty table serves every caller.
    static const Platform::Sdk::Properties empty;
    return empty;
}

} // namespace Tavrin::Base::Framework::RemoteConfig::Domain
