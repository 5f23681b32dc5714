#pragma once

#include <string>

namespace Tavrin::Base::Framework::RemoteConfig::Domain {

// Tunable values by key, answered at once.
class DynamicConfigService {
public:
    virtual ~DynamicConfigService() = default;
    // The value's text form; empty text when the key has no value at all.
    virtual std::string GetValue(const std::string& key) = 0;
};

} // namespace Tavrin::Base::Framework::RemoteConfig::Domain
