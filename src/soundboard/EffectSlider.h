#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/ui/Slider.h"

namespace Tavrin::Soundboard::Framework::Sound {

// Adds the handler as a value-changed listener of the slider on the owner's object (the listener
// goes with the slider and does nothing once the owner is gone); returns that slider.
template <class C>
Platform::Runtime::Ref<Platform::Runtime::Slider> ListenToOwnSlider(C& owner, void (C::*handler)(float)) {
    auto slider = owner.template GetComponent<Platform::Runtime::Slider>();
    if (slider) {
        Platform::Runtime::Ref<C> self(owner);
        slider->OnValueChanged.AddListener([self, handler](float value) {
            if (C* target = self.Get()) {
                (target->*handler)(value);
            }
        });
    }
    return slider;
}

} // namespace Tavrin::Soundboard::Framework::Sound
