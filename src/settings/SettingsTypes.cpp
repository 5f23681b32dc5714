/*
 * Gathers the registration of the settings components in one call, so that callers need not know
 * the single types.
 */
#include "settings/SettingsTypes.h"

#include "settings/SettingsButton.h"
#include "settings/SettingsPopup.h"

namespace Tavrin::Base::Framework::Settings {

void RegisterSettingsTypes(Platform::Runtime::ComponentRegistry& registry) {
    Delivery::SettingsButton::Register(registry);
    Delivery::SettingsPopup::Register(registry);
}

} // namespace Tavrin::Base::Framework::Settings
