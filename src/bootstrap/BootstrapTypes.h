#pragma once

namespace Platform::Runtime {
class AssetRegistry;
class ComponentRegistry;
} // namespace Platform::Runtime

namespace Tavrin::Base::Framework::Bootstrap {

// BaseInit, SoundboardInit and LoaderView for scene files; the settings records for resource files.
void RegisterBootstrapTypes(Platform::Runtime::ComponentRegistry& components,
                            Platform::Runtime::AssetRegistry& assets);

} // namespace Tavrin::Base::Framework::Bootstrap
