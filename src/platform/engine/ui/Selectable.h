#pragma once

#include "platform/engine/Component.h"

namespace Platform::Runtime {

class ComponentRegistry;

// Base of the controls that take pointer input (buttons, sliders).
//
// Scene field: "interactable".
class Selectable : public Component {
public:
    bool Interactable() const { return interactable; }
    void SetInteractable(bool value) { interactable = value; }
    // Takes input now: interactable, its object active in the hierarchy, and no canvas group above
    // it refusing interaction.
    bool IsInteractable() const;

    static void Register(ComponentRegistry& registry);

protected:
    bool interactable = true;
};

} // namespace Platform::Runtime
