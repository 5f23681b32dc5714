#pragma once

#include "bootstrap/AppBaseConfig.h"
#include "bootstrap/SoundboardConfig.h"

#include <memory>
#include <stdexcept>

namespace Platform::Runtime {
class AssetRegistry;
}

namespace Tavrin::Base::Framework::Config {

// A set-up step that cannot go on; what() is the fixed "[ERROR] ..." text.
class SetupException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The settings out of the resource "configReference"; throw SetupException when it is missing or empty.
std::shared_ptr<AppBaseConfig> FindAppBaseConfig();
std::shared_ptr<Soundboard::Framework::Config::SoundboardConfig> FindSoundboardConfig();

// The four record types, for resource files.
void RegisterConfigAssets(Platform::Runtime::AssetRegistry& registry);

} // namespace Tavrin::Base::Framework::Config
