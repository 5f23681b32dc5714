#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/audio/AudioChannel.h"

#include <memory>

namespace Platform::Runtime {
class ComponentRegistry;
}

namespace Tavrin::Soundboard::Framework::Sound {

// Loops its clip while held, plays the ending clip when let go. OnPress / OnRelease are bound to
// the control's press and release events in the scene.
class LongSoundButton final : public Platform::Runtime::Component {
public:
    void OnCreate() override;
    void OnPress();
    void OnRelease();
    static void Register(Platform::Runtime::ComponentRegistry& registry);

    Platform::Runtime::Ref<Platform::Runtime::AudioChannel> LoopSource() const { return loopSource; }
    Platform::Runtime::Ref<Platform::Runtime::AudioChannel> EndSource() const { return endSource; }

private:
    void SetPitch(float newPitch);

    std::shared_ptr<Platform::Runtime::AudioClip> loopClip;
    std::shared_ptr<Platform::Runtime::AudioClip> endClip;
    Platform::Runtime::Ref<Platform::Runtime::AudioChannel> loopSource;
    Platform::Runtime::Ref<Platform::Runtime::AudioChannel> endSource;
};

} // namespace Tavrin::Soundboard::Framework::Sound
