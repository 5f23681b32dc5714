#pragma once

namespace Platform::Runtime {
class ComponentRegistry;
}

namespace Tavrin::Soundboard::Framework {

// The sound controls, the navigation and the game's components, for scene files.
void RegisterSoundboardTypes(Platform::Runtime::ComponentRegistry& registry);

} // namespace Tavrin::Soundboard::Framework
