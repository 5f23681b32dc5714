#pragma once

#include "bootstrap/AppBaseConfig.h"
#include "platform/engine/Asset.h"

#include <memory>

namespace Tavrin::Base::Framework::Config {

// Stored as the resource "configReference"; points at the base settings.
class AppBaseConfigReference : public Platform::Runtime::Asset {
public:
    std::shared_ptr<Config::AppBaseConfig> AppBaseConfig;
};

} // namespace Tavrin::Base::Framework::Config
