#pragma once

#include "platform/engine/audio/AudioOutput.h"
#include "platform/engine/audio/ClipCache.h"

#include <memory>

namespace Platform::Browser {

// The engine's audio output over WebAudio (js/audio.js): a buffer source per voice through its own
// gain into the page's mix; pitch is the playback rate, loops run seamlessly over the whole clip,
// one-shots overlap. Browsers start audio only after a user gesture: the page resumes the context
// on the first touch or click, and until then everything plays silently (positions still run).
class WebAudioOutput final : public Runtime::AudioOutput {
public:
    WebAudioOutput();

    Runtime::VoiceId Start(const Runtime::VoiceSettings& settings) override;
    void Stop(Runtime::VoiceId voice) override;
    void SetVolume(Runtime::VoiceId voice, float volume) override;
    void SetPitch(Runtime::VoiceId voice, float pitch) override;
    void SetLoop(Runtime::VoiceId voice, bool loop) override;
    bool IsPlaying(Runtime::VoiceId voice) const override;
    float Position(Runtime::VoiceId voice) const override;
    void Update(float deltaSeconds) override;
    void SetPaused(bool paused) override;

private:
    int ClipBuffer(const std::shared_ptr<const Runtime::AudioClip>& clip);

    // The page's buffer of each clip, made on the clip's first play and freed once nobody holds
    // the clip (a voice still playing it keeps the sound in the page until it ends).
    Runtime::ClipCache<int> buffers;
    Runtime::VoiceId next = 1;
};

} // namespace Platform::Browser
