/*
 * Plays a clip on a channel that belongs to this button alone, so sounds do not cut off each other
 * or the music. OnCreate adds the channel, then connects the click and the pitch stream, whose
 * handlers both use it.
 */
#include "soundboard/SoundButton.h"

#include "bootstrap/SoundboardInit.h"
#include "metrics/SoundboardMetrics.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/ui/Button.h"
#include "soundboard/Lifetime.h"
#include "soundboard/MusicPitchSlider.h"
#include "soundboard/MusicVolumeSlider.h"
#include "soundboard/SoundPitchSlider.h"

namespace Tavrin::Soundboard::Framework::Sound {

using Platform::Runtime::Ref;

void SoundButton::OnCreate() {
    channel = AddComponent<Platform::Runtime::AudioChannel>();
    channel->SetPlayOnAwake(false);
    // The clip must already be bound from the scene's "clip" field when OnCreate runs.
    channel->SetClip(clip);
    if (auto button = GetComponent<Platform::Runtime::Button>()) {
        Ref<SoundButton> self(*this);
        button->OnClick.AddListener([self] {
            if (auto* target = self.Get()) {
                target->PlaySound();
            }
        });
    }
    Ref<SoundButton> self(*this);
    // Subscribed in OnCreate because the stream keeps no last value; a later subscriber would miss
    // the one sent by the slider's Start.
    AddTo(SoundPitchSlider::OnPitchUpdate().Subscribe([self](float pitch) {
        if (auto* target = self.Get()) {
            target->SetPitch(pitch);
        }
    }),
          *this);
}

void SoundButton::PlaySound() {
    // A one-shot does not replace what is already sounding, which is why quick taps overlap.
    channel->PlayOneShot(clip);
    if (const auto metrics = Bootstrap::SoundboardInit::SoundboardMetrics()) {
        // Reports the channel's values at the time of the click, with an empty name when there is
        // no clip.
        metrics->PlaySound(clip ? clip->Name() : std::string(), channel->Volume(), channel->Pitch());
    }
}

void SoundButton::SetPitch(float newPitch) {
    channel->SetPitch(newPitch);
}

void SoundButton::Register(Platform::Runtime::ComponentRegistry& registry) {
    registry.Register<SoundButton>("SoundButton").Field("clip", &SoundButton::clip);
}

} // namespace Tavrin::Soundboard::Framework::Sound
