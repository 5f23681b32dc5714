/*
 * Connects a UI button to the settings popup: Start either hides the object or adds the click
 * listener, and a click then activates the popup's object.
 */
#include "settings/SettingsButton.h"

#include "bootstrap/BuildEnv.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/ui/Button.h"
#include "settings/SettingsPopup.h"

namespace Tavrin::Base::Framework::Settings::Delivery {

using Platform::Runtime::Ref;

Platform::Runtime::Routine SettingsButton::Start() {
    // Returns before the listener is added, so a hidden button never reacts to clicks. With
    // iosOnly false it stays on Android as well.
    if (iosOnly && Utils::BuildEnv::IsAndroid()) {
        Hide();
        return {};
    }
    // The listener holds a Ref, not this, and checks it on each click, so a click after the
    // component is gone does nothing.
    Ref<SettingsButton> self(*this);
    GetComponent<Platform::Runtime::Button>()->OnClick.AddListener([self] {
        if (auto* button = self.Get()) {
            button->OpenSettings();
        }
    });
    return {};
}

void SettingsButton::OpenSettings() {
    settingsPopup->Object().SetActive(true);
}

void SettingsButton::Hide() {
    Object().SetActive(false);
}

void SettingsButton::Register(Platform::Runtime::ComponentRegistry& registry) {
    registry.Register<SettingsButton>("SettingsButton")
        .Field("iosOnly", &SettingsButton::iosOnly)
        .Field("settingsPopup", &SettingsButton::settingsPopup);
}

} // namespace Tavrin::Base::Framework::Settings::Delivery
