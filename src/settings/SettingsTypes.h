#pragma once

namespace Platform::Runtime {
class ComponentRegistry;
}

namespace Tavrin::Base::Framework::Settings {

// Registers SettingsButton and SettingsPopup for scene files. Needs the UI and animation types
// registered as well (the popup's buttons and animator).
void RegisterSettingsTypes(Platform::Runtime::ComponentRegistry& registry);

} // namespace Tavrin::Base::Framework::Settings
