/*
 * Plays a held sound through two audio channels created in OnCreate, one for the loop and one for
 * the ending. Press and release switch between them, while pitch changes from SoundPitchSlider
 * reach both through a subscription that ends with the object. OnCreate must have run before the
 * other methods, which use the channels unchecked.
 */
#include "soundboard/LongSoundButton.h"

#include "bootstrap/SoundboardInit.h"
#include "metrics/SoundboardMetrics.h"
#include "platform/engine/ComponentRegistry.h"
#include "soundboard/Lifetime.h"
#include "soundboard/MusicPitchSlider.h"
#include "soundboard/MusicVolumeSlider.h"
#include "soundboard/SoundPitchSlider.h"

namespace Tavrin::Soundboard::Framework::Sound {

using Platform::Runtime::Ref;

void LongSoundButton::OnCreate() {
    loopSource = AddComponent<Platform::Runtime::AudioChannel>();
    // Neither channel may start by itself; sound begins only with a press or a release.
    loopSource->SetPlayOnAwake(false);
    loopSource->SetClip(loopClip);
    loopSource->SetLoop(true);
    endSource = AddComponent<Platform::Runtime::AudioChannel>();
    endSource->SetPlayOnAwake(false);
    endSource->SetClip(endClip);
    endSource->SetLoop(false);
    Ref<LongSoundButton> self(*this);
    AddTo(SoundPitchSlider::OnPitchUpdate().Subscribe([self](float pitch) {
        if (auto* target = self.Get()) {
            target->SetPitch(pitch);
        }
    }),
          *this);
}

void LongSoundButton::OnPress() {
    loopSource->Play();
    // Metrics are optional: without them the sound still plays and nothing is reported. A missing
    // clip is reported under an empty name.
    if (const auto metrics = Bootstrap::SoundboardInit::SoundboardMetrics()) {
        metrics->PlaySound(loopClip ? loopClip->Name() : std::string(), loopSource->Volume(),
                           loopSource->Pitch());
    }
}

void LongSoundButton::OnRelease() {
    // The loop stops first so that it does not sound over the ending. A separate channel lets the
    // ending play out without changing the loop's clip.
    loopSource->Stop();
    endSource->Play();
}

// Both channels get the same pitch, so the ending matches the loop it follows.
void LongSoundButton::SetPitch(float newPitch) {
    loopSource->SetPitch(newPitch);
    endSource->SetPitch(newPitch);
}

void LongSoundButton::Register(Platform::Runtime::ComponentRegistry& registry) {
    registry.Register<LongSoundButton>("LongSoundButton")
        .Field("loopClip", &LongSoundButton::loopClip)
        .Field("endClip", &LongSoundButton::endClip)
        .Operation("OnPress", &LongSoundButton::OnPress)
        .Operation("OnRelease", &LongSoundButton::OnRelease);
}

} // namespace Tavrin::Soundboard::Framework::Sound
