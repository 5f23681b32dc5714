#pragma once

#include "platform/engine/audio/AudioClip.h"

#include <cstdint>
#include <memory>

namespace Platform::Runtime {

// Handle of one playing sound on an output; 0 never names a voice.
using VoiceId = std::uint64_t;
inline constexpr VoiceId NoVoice = 0;

struct VoiceSettings {
    std::shared_ptr<const AudioClip> Clip;
    float Volume = 1.0f; // the channel volume (0..1) times any one-shot scale
    float Pitch = 1.0f;  // playback-rate multiplier; a voice at pitch <= 0 holds its position
    bool Loop = false;
};

// Where the audio model sends its sounds. Called on the main thread only. The desktop front end
// implements it over OpenAL; NullAudioOutput records voices for headless runs and tests.
// Calls naming a voice that has ended or never existed are ignored.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;

    // Starts a voice from the beginning of its clip; NoVoice when it cannot play (no clip, no device).
    virtual VoiceId Start(const VoiceSettings& settings) = 0;
    virtual void Stop(VoiceId voice) = 0;
    virtual void SetVolume(VoiceId voice, float volume) = 0;
    virtual void SetPitch(VoiceId voice, float pitch) = 0;
    virtual void SetLoop(VoiceId voice, bool loop) = 0;
    // False once a non-looping voice has reached the end of its clip, or after Stop.
    virtual bool IsPlaying(VoiceId voice) const = 0;
    // Seconds into the clip (at pitch 1), 0 for a voice that is not playing.
    virtual float Position(VoiceId voice) const = 0;
    // Once per frame with the frame's unscaled delta: the null output advances its voices, a real
    // output reclaims the voices that have finished.
    virtual void Update(float deltaSeconds) = 0;
    // Application pause: every voice holds its position until resumed.
    virtual void SetPaused(bool paused) = 0;
};

} // namespace Platform::Runtime
