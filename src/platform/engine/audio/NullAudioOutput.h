#pragma once

#include "platform/engine/audio/AudioOutput.h"

#include <cstddef>
#include <string>
#include <vector>

namespace Platform::Runtime {

// An output without sound: it keeps a record of every voice ever started, and moves each voice's
// position forward by delta x pitch on Update, so that a non-looping voice ends after
// length / pitch seconds and a looping one wraps around.
class NullAudioOutput : public AudioOutput {
public:
    struct Voice {
        VoiceId Id = NoVoice;
        std::shared_ptr<const AudioClip> Clip;
        std::string ClipName;
        float Volume = 1.0f;
        float Pitch = 1.0f;
        bool Loop = false;
        bool Playing = false;
        bool Stopped = false; // ended by Stop rather than by reaching its end
        float Position = 0.0f;
        std::size_t Order = 0; // 0-based start order
    };

    VoiceId Start(const VoiceSettings& settings) override;
    void Stop(VoiceId voice) override;
    void SetVolume(VoiceId voice, float volume) override;
    void SetPitch(VoiceId voice, float pitch) override;
    void SetLoop(VoiceId voice, bool loop) override;
    bool IsPlaying(VoiceId voice) const override;
    float Position(VoiceId voice) const override;
    void Update(float deltaSeconds) override;
    void SetPaused(bool paused) override { this->paused = paused; }

    // Every voice started so far, in start order, including those that have ended.
    const std::vector<Voice>& Voices() const { return voices; }
    const Voice* Find(VoiceId voice) const;
    std::vector<Voice> PlayingVoices() const;
    std::size_t PlayingCount() const;
    std::size_t StartedCount() const { return voices.size(); }
    // Voices started with the given clip name, in start order.
    std::vector<Voice> VoicesOf(const std::string& clipName) const;
    bool Paused() const { return paused; }
    void Clear() {
        voices.clear();
        live.clear();
    }

private:
    Voice* FindPlaying(VoiceId voice);

    std::vector<Voice> voices;
    // Indices into `voices` of those that may still play, so Update does not walk the whole
    // history; ended voices leave it on the next Update.
    std::vector<std::size_t> live;
    VoiceId nextId = 1;
    bool paused = false;
};

} // namespace Platform::Runtime
