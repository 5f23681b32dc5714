#pragma once

#include "platform/engine/audio/AudioOutput.h"
#include "platform/engine/audio/ClipCache.h"
#include "platform/frontend/AlMixer.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Platform::Frontend {

// The engine's audio output over OpenAL Soft: one source per playing voice, one buffer per clip,
// settings applied at once. Without a sound device it runs silent (same voice timing).
class OpenAlAudioOutput : public Runtime::AudioOutput {
public:
    // The default playback device; when none opens, a silent output and one warning in the log.
    static std::shared_ptr<OpenAlAudioOutput> OpenDefault();
    // A loopback output whose mix the caller pulls with Render (tests, offline rendering).
    static std::shared_ptr<OpenAlAudioOutput> OpenLoopback(int sampleRate = 44100);

    // `device` may be nullptr: silent output.
    explicit OpenAlAudioOutput(std::unique_ptr<AlDevice> device);

    bool IsSilent() const { return mixer.IsSilent(); }
    // The sound stops and the device is let go now, not when the last channel holding this output
    // goes (with the engine, after the window has closed); the output is silent from then on.
    void Close() { mixer.Close(); }
    // Loopback only: the next `frames` stereo frames of the mix, interleaved.
    std::vector<float> Render(int frames) { return mixer.Render(frames); }
    std::size_t PlayingVoices() const { return mixer.PlayingVoices(); }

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
    struct Voice {
        std::shared_ptr<const Runtime::AudioClip> Clip; // kept alive while it plays
        VoiceParams Params;
    };

    PcmView ViewOf(const std::shared_ptr<const Runtime::AudioClip>& clip);
    void Change(Runtime::VoiceId voice, const std::function<void(VoiceParams&)>& change);

    AlMixer mixer;
    Runtime::ClipCache<std::vector<std::int16_t>> clips; // float clips, widened once
    std::unordered_map<Runtime::VoiceId, Voice> voices;
};

} // namespace Platform::Frontend
