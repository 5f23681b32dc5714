#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

#include <vector>

namespace Platform::Runtime {
class Animator;
class Button;
class ComponentRegistry;
} // namespace Platform::Runtime

namespace Tavrin::Base::Framework::Settings::Delivery {

// The settings popup on its root object, which also carries the Animator. Its first Start (at
// scene start: the object must be active when the scene loads) wires the close buttons and hides
// the popup. A close sets the animator's "close" trigger and hides the popup only when the state
// machine reports its exit, so the closing animation plays to its end.
//
// Scene fields: "closeButtons" (the UI buttons that close it).
class SettingsPopup final : public Platform::Runtime::Component {
public:
    // The animator hash of the trigger "close", computed on first use.
    static int CloseTrigger();

    Platform::Runtime::Routine Start() override;

    static void Register(Platform::Runtime::ComponentRegistry& registry);

private:
    void Close();

    std::vector<Platform::Runtime::Ref<Platform::Runtime::Button>> closeButtons;
    Platform::Runtime::Ref<Platform::Runtime::Animator> animator;
};

} // namespace Tavrin::Base::Framework::Settings::Delivery
