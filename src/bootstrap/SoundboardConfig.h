#pragma once

#include "platform/engine/Asset.h"

#include <cstdint>
#include <string>

namespace Tavrin::Soundboard::Framework::Config {

// Settings of the soundboard framework: the game scene and the first rate-us session.
class SoundboardConfig : public Platform::Runtime::Asset {
public:
    std::string SceneToLoad;
    std::int32_t SessionsToShowFirstTime = 3;
};

} // namespace Tavrin::Soundboard::Framework::Config
