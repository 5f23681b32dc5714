/*
 * On a click, sets each slider bound to the fxSlider field back to 0.5; the sliders' own listeners
 * then pass the change on.
 */
#include "soundboard/ResetFxButton.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/ui/Button.h"

namespace Tavrin::Soundboard::Framework::Sound {

void ResetFxButton::OnCreate() {
    if (auto button = GetComponent<Platform::Runtime::Button>()) {
        Platform::Runtime::Ref<ResetFxButton> self(*this);
        button->OnClick.AddListener([self] {
            if (auto* target = self.Get()) {
                target->ResetFx();
            }
        });
    }
}

void ResetFxButton::ResetFx() {
    for (const auto& slider : fxSlider) {
        // Empty entries in the list are skipped.
        if (slider) {
            // For a pitch slider this publishes 0.5 + 0.5 = 1.0; for the music volume slider it
            // publishes 0.5.
            slider->SetValue(0.5f);
        }
    }
}

void ResetFxButton::Register(Platform::Runtime::ComponentRegistry& registry) {
    registry.Register<ResetFxButton>("ResetFxButton").Field("fxSlider", &ResetFxButton::fxSlider);
}

} // namespace Tavrin::Soundboard::Framework::Sound
