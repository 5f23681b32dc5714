#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/ui/Slider.h"
#include "platform/rx/Observable.h"

namespace Platform::Runtime {
class ComponentRegistry;
}

namespace Tavrin::Soundboard::Framework::Sound {

// An effect slider: publishes on an app-wide plain stream (no initial value, no replay) when its
// slider moves, and once before its first frame with the slider's value.
class MusicPitchSlider final : public Platform::Runtime::Component {
public:
    // Slider value + 0.5, for the music channel.
    static Platform::Rx::Observable<float> OnPitchUpdate();

    void OnCreate() override;
    Platform::Runtime::Routine Start() override;
    static void Register(Platform::Runtime::ComponentRegistry& registry);

private:
    void SetPitch(float sliderValue);
    Platform::Runtime::Ref<Platform::Runtime::Slider> slider;
};

} // namespace Tavrin::Soundboard::Framework::Sound
