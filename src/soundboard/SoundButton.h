/*
 * Declares a click-to-play component that owns both a clip reference and a separate audio channel
 * for it.
 */
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/audio/AudioChannel.h"

#include <memory>

namespace Platform::Runtime {
class ComponentRegistry;
}

namespace Tavrin::Soundboard::Framework::Sound {

// Plays its clip once per click; taps overlap. Follows the sound pitch slider.
class SoundButton final : public Platform::Runtime::Component {
public:
    void OnCreate() override;
    static void Register(Platform::Runtime::ComponentRegistry& registry);

    const std::shared_ptr<Platform::Runtime::AudioClip>& Clip() const { return clip; }
    // Empty until OnCreate has added the channel.
    Platform::Runtime::Ref<Platform::Runtime::AudioChannel> Channel() const { return channel; }

private:
    void PlaySound();
    void SetPitch(float newPitch);

    // Filled through the "clip" field that Register binds; may be null, and PlaySound then reports
    // an empty name.
    std::shared_ptr<Platform::Runtime::AudioClip> clip;
    Platform::Runtime::Ref<Platform::Runtime::AudioChannel> channel;
};

} // namespace Tavrin::Soundboard::Framework::Sound
