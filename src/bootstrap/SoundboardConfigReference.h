#pragma once

#include "bootstrap/AppBaseConfigReference.h"
#include "bootstrap/SoundboardConfig.h"

#include <memory>

namespace Tavrin::Soundboard::Framework::Config {

// One "configReference" of this type serves both bootstraps.
class SoundboardConfigReference : public Base::Framework::Config::AppBaseConfigReference {
public:
    std::shared_ptr<Config::SoundboardConfig> SoundboardConfig;
};

} // namespace Tavrin::Soundboard::Framework::Config
