#pragma once

#include "platform/engine/BindableEvent.h"
#include "platform/engine/ui/Selectable.h"

namespace Platform::Runtime {

// A push button. A pointer that goes down on it presses it, coming up releases it, and coming up
// over the same button also clicks it (UiPointer does this; tests may call the operations).
//
// Scene fields: "interactable", "onClick", "onPress", "onRelease" (event bindings, see
// BindableEvent.h). Operations for event bindings: "Click", "Press", "Release".
class Button : public Selectable {
public:
    BindableEvent<> OnClick;
    // For controls held down (a looping sound while pressed).
    BindableEvent<> OnPress;
    BindableEvent<> OnRelease;

    // Raises OnClick when the button takes input now (IsInteractable).
    void Click();
    // Raises OnPress and marks the button held, when it takes input now.
    void Press();
    // Raises OnRelease when the button is held, even if it stopped taking input meanwhile, so
    // that what a press started always ends.
    void Release();
    bool IsPressed() const { return pressed; }
    // Shown switched on, for a button that toggles something (the track that plays); set by the
    // game, drawn by the front ends.
    bool IsOn() const { return on; }
    void SetOn(bool value) { on = value; }

    static void Register(ComponentRegistry& registry);

private:
    bool pressed = false;
    bool on = false;
};

} // namespace Platform::Runtime
