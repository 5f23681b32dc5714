#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace Platform::Runtime {
class ComponentRegistry;
}

namespace Tavrin::Base::Framework::Settings::Delivery {

class SettingsPopup;

// Opens the settings popup when the UI button on the same object is clicked. A button meant for
// iOS only (the default) takes itself away on an Android build.
//
// Scene fields: "iosOnly" (default true), "settingsPopup" (the SettingsPopup to open).
class SettingsButton final : public Platform::Runtime::Component {
public:
    Platform::Runtime::Routine Start() override;

    static void Register(Platform::Runtime::ComponentRegistry& registry);

private:
    void OpenSettings();
    void Hide();

    bool iosOnly = true;
    Platform::Runtime::Ref<SettingsPopup> settingsPopup;
};

} // namespace Tavrin::Base::Framework::Settings::Delivery
