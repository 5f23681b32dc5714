/*
 * Turns slider positions into pitch values for the sound buttons, on a static subject separate
 * from the music one. OnCreate stores the slider, Start publishes its first position, and moves
 * follow the same path.
 */
#include "soundboard/SoundPitchSlider.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/rx/Subject.h"
#include "soundboard/EffectSlider.h"

namespace Tavrin::Soundboard::Framework::Sound {
namespace {
// Created once, before the first use of the class; never completed.
const Platform::Rx::Subject<float>& SoundPitch() {
    static const Platform::Rx::Subject<float> subject;
    return subject;
}
} // namespace

Platform::Rx::Observable<float> SoundPitchSlider::OnPitchUpdate() {
    return SoundPitch();
}

void SoundPitchSlider::OnCreate() {
    (void)SoundPitch();
    slider = ListenToOwnSlider(*this, &SoundPitchSlider::SetPitch);
}

Platform::Runtime::Routine SoundPitchSlider::Start() {
    // Gives buttons their initial pitch, which the stream could not replay to them.
    SetPitch(slider->Value());
    return {};
}

void SoundPitchSlider::SetPitch(float sliderValue) {
    // The middle position 0.5 gives the normal pitch 1.0; 0 gives 0.5.
    SoundPitch().OnNext(sliderValue + 0.5f);
}

void SoundPitchSlider::Register(Platform::Runtime::ComponentRegistry& registry) {
    registry.Register<SoundPitchSlider>("SoundPitchSlider");
}

} // namespace Tavrin::Soundboard::Framework::Sound
