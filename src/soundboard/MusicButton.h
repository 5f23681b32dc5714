#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/audio/AudioChannel.h"

#include <memory>

namespace Platform::Runtime {
class Button;
class ComponentRegistry;
} // namespace Platform::Runtime

namespace Tavrin::Soundboard::Framework::Sound {

// Starts its track on the one shared music channel, or stops it when it is the track playing.
class MusicButton final : public Platform::Runtime::Component {
public:
    void OnCreate() override;
    // Shows on its button whether its track is the one playing (a second tap stops it).
    void Update() override;
    static void Register(Platform::Runtime::ComponentRegistry& registry);

    // The channel of the object "MusicPlayer", made by the first music button (empty before).
    static Platform::Runtime::Ref<Platform::Runtime::AudioChannel> MusicChannel();

    // This button's track is the one the music channel plays.
    bool IsPlaying() const;

private:
    void PlayMusic();
    void SetPitch(float newPitch);
    void SetVolume(float newVolume);

    std::shared_ptr<Platform::Runtime::AudioClip> clip;
    // Found once at creation: looking it up every frame cost more than the rest of the frame.
    Platform::Runtime::Ref<Platform::Runtime::Button> button;
};

} // namespace Tavrin::Soundboard::Framework::Sound
