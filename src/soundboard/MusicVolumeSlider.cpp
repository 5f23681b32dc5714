/*
 * Publishes slider positions as music volume on one static subject shared by all instances.
 * OnCreate must run before Start, because it stores the slider that Start reads.
 */
#include "soundboard/MusicVolumeSlider.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/rx/Subject.h"
#include "soundboard/EffectSlider.h"

namespace Tavrin::Soundboard::Framework::Sound {
namespace {
// Created once, before the first use of the class; never completed.
const Platform::Rx::Subject<float>& MusicVolume() {
    static const Platform::Rx::Subject<float> subject;
    return subject;
}
} // namespace

Platform::Rx::Observable<float> MusicVolumeSlider::OnVolumeUpdate() {
    return MusicVolume();
}

void MusicVolumeSlider::OnCreate() {
    (void)MusicVolume();
    slider = ListenToOwnSlider(*this, &MusicVolumeSlider::SetVolume);
}

Platform::Runtime::Routine MusicVolumeSlider::Start() {
    // Sends the starting position to buttons that subscribed in their OnCreate; the stream would
    // not replay it later.
    SetVolume(slider->Value());
    return {};
}

void MusicVolumeSlider::SetVolume(float sliderValue) {
    // Passed on unchanged, unlike pitch: 0.5 means volume 0.5.
    MusicVolume().OnNext(sliderValue);
}

void MusicVolumeSlider::Register(Platform::Runtime::ComponentRegistry& registry) {
    registry.Register<MusicVolumeSlider>("MusicVolumeSlider");
}

} // namespace Tavrin::Soundboard::Framework::Sound
