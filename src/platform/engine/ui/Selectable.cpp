/*
 * Decides whether a control takes input right now.
 */
#include "platform/engine/ui/Selectable.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/ui/CanvasGroup.h"

namespace Platform::Runtime {

bool Selectable::IsInteractable() const {
    // The climb through the ancestors' groups comes last, so it is skipped once a simpler check
    // has failed.
    return interactable && IsAlive() && IsActiveInHierarchy() && CanvasGroup::EffectOn(Object()).Interactable;
}

void Selectable::Register(ComponentRegistry& registry) {
    registry.Register<Selectable>("Selectable").Field("interactable", &Selectable::interactable);
}

} // namespace Platform::Runtime
