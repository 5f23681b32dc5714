/*
 * Turns slider positions into music pitch values on one static subject shared by all instances.
 * OnCreate hooks the slider, Start publishes its initial position, and later moves pass through
 * SetPitch too.
 */
#include "soundboard/MusicPitchSlider.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/rx/Subject.h"
#include "soundboard/EffectSlider.h"

namespace Tavrin::Soundboard::Framework::Sound {
namespace {
// Created once, before the first use of the class; never completed.
const Platform::Rx::Subject<float>& MusicPitch() {
    static const Platform::Rx::Subject<float> subject;
    return subject;
}
} // namespace

Platform::Rx::Observable<float> MusicPitchSlider::OnPitchUpdate() {
    return MusicPitch();
}

void MusicPitchSlider::OnCreate() {
    (void)MusicPitch();
    slider = ListenToOwnSlider(*this, &MusicPitchSlider::SetPitch);
}

Platform::Runtime::Routine MusicPitchSlider::Start() {
    // Without this, listeners would hear nothing until the first move, as the stream holds no
    // value.
    SetPitch(slider->Value());
    return {};
}

void MusicPitchSlider::SetPitch(float sliderValue) {
    // Shifts the range: 0 gives 0.5, 0.5 gives 1.0 and 1 gives 1.5.
    MusicPitch().OnNext(sliderValue + 0.5f);
}

void MusicPitchSlider::Register(Platform::Runtime::ComponentRegistry& registry) {
    registry.Register<MusicPitchSlider>("MusicPitchSlider");
}

} // namespace Tavrin::Soundboard::Framework::Sound
