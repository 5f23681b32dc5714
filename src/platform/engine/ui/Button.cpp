/*
 * Turns presses, releases and clicks into the button's events. Press and Click ask IsInteractable
 * at the moment of the call, while Release looks only at the held flag that Press set, so a
 * Release without a Press raises nothing.
 */
#include "platform/engine/ui/Button.h"

#include "platform/engine/ComponentRegistry.h"

namespace Platform::Runtime {

void Button::Click() {
    if (IsInteractable()) {
        OnClick.Invoke();
    }
}

void Button::Press() {
    if (IsInteractable()) {
        pressed = true;
        OnPress.Invoke();
    }
}

void Button::Release() {
    if (pressed) {
        // Cleared before the event, so a handler that calls Release again does not raise it twice.
        pressed = false;
        OnRelease.Invoke();
    }
}

void Button::Register(ComponentRegistry& registry) {
    if (!registry.FindByType(typeid(Selectable))) {
        Selectable::Register(registry);
    }
    registry.Register<Button>("Button")
        .Base<Selectable>()
        .Field("onClick", &Button::OnClick)
        .Field("onPress", &Button::OnPress)
        .Field("onRelease", &Button::OnRelease)
        .Operation("Click", &Button::Click)
        .Operation("Press", &Button::Press)
        .Operation("Release", &Button::Release);
}

} // namespace Platform::Runtime
