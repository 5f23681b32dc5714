/*
 * Lets many buttons take turns on one looping audio channel. The first button to find no channel
 * builds it, and later ones only attach their listeners. A click leads to PlayMusic, which loads
 * this button's clip and starts it or stops it. No button is told that it lost the channel: Update
 * polls IsPlaying and sets the button's state from the answer.
 */
#include "soundboard/MusicButton.h"

#include "bootstrap/SoundboardInit.h"
#include "metrics/SoundboardMetrics.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ui/Button.h"
#include "soundboard/Lifetime.h"
#include "soundboard/MusicPitchSlider.h"
#include "soundboard/MusicVolumeSlider.h"
#include "soundboard/SoundPitchSlider.h"

namespace Tavrin::Soundboard::Framework::Sound {

using Platform::Runtime::AudioChannel;
using Platform::Runtime::Ref;

namespace {
// Returns a reference, so the channel that OnCreate assigns is the one every button sees.
Ref<AudioChannel>& SharedChannel() {
    static Ref<AudioChannel> channel;
    return channel;
}
} // namespace

Ref<AudioChannel> MusicButton::MusicChannel() {
    return SharedChannel();
}

void MusicButton::OnCreate() {
    auto& musicChannel = SharedChannel();
    if (!musicChannel) {
        auto player = Object().GetEngine().CreateObject("MusicPlayer");
        musicChannel = player->AddComponent<AudioChannel>();
        musicChannel->SetPlayOnAwake(false);
        musicChannel->SetLoop(true);
    }
    // The callbacks capture this Ref instead of the raw pointer and test it before each use.
    Ref<MusicButton> self(*this);
    button = GetComponent<Platform::Runtime::Button>();
    if (button) {
        button->OnClick.AddListener([self] {
            if (auto* target = self.Get()) {
                target->PlayMusic();
            }
        });
    }
    // Each button subscribes, so one slider move sets the same pitch on the shared channel once
    // per button.
    AddTo(MusicPitchSlider::OnPitchUpdate().Subscribe([self](float pitch) {
        if (auto* target = self.Get()) {
            target->SetPitch(pitch);
        }
    }),
          *this);
    AddTo(MusicVolumeSlider::OnVolumeUpdate().Subscribe([self](float volume) {
        if (auto* target = self.Get()) {
            target->SetVolume(volume);
        }
    }),
          *this);
}

bool MusicButton::IsPlaying() const {
    const auto& musicChannel = SharedChannel();
    // The clip first: only the button whose track is loaded asks the channel about its voices.
    return clip && musicChannel && musicChannel->Clip() == clip && musicChannel->IsPlaying();
}

void MusicButton::Update() {
    if (auto* target = button.Get()) {
        target->SetOn(IsPlaying());
    }
}

void MusicButton::PlayMusic() {
    auto& musicChannel = SharedChannel();
    // Clips compare by pointer. With this clip playing, the click stops it; with another playing,
    // or after a stop, the code below loads this clip and starts it.
    if (musicChannel->IsPlaying() && musicChannel->Clip() == clip) {
        musicChannel->Stop();
        return;
    }
    musicChannel->SetClip(clip);
    musicChannel->Play();
    // Reached only on a start, so stops are not reported; a button without a clip reports an empty
    // name.
    if (const auto metrics = Bootstrap::SoundboardInit::SoundboardMetrics()) {
        metrics->PlayMusic(clip ? clip->Name() : std::string(), musicChannel->Volume(),
                           musicChannel->Pitch());
    }
}

void MusicButton::SetPitch(float newPitch) {
    if (auto& musicChannel = SharedChannel()) {
        musicChannel->SetPitch(newPitch);
    }
}

void MusicButton::SetVolume(float newVolume) {
    if (auto& musicChannel = SharedChannel()) {
        musicChannel->SetVolume(newVolume);
    }
}

void MusicButton::Register(Platform::Runtime::ComponentRegistry& registry) {
    registry.Register<MusicButton>("MusicButton").Field("clip", &MusicButton::clip);
}

} // namespace Tavrin::Soundboard::Framework::Sound
