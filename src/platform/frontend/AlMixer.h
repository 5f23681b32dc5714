#pragma once

#include "platform/frontend/AlDevice.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Platform::Frontend {

// Interleaved 16-bit PCM, borrowed from its owner for the time of an upload.
struct PcmView {
    const std::int16_t* Samples = nullptr;
    std::size_t Frames = 0;
    int Channels = 1;
    int SampleRate = 44100;
};

struct VoiceParams {
    float Volume = 1.0f;
    float Pitch = 1.0f;
    bool Loop = false;
};

// Plays voices on OpenAL: one source per playing voice, one buffer per clip (uploaded on first
// play and kept until the clip is forgotten). A voice at pitch <= 0 holds its position. Without a
// device it runs silent but keeps the voices' timing, so that "is it still playing?" answers the
// same with or without a sound card.
class AlMixer {
public:
    using VoiceId = std::uint64_t;
    static constexpr VoiceId NoVoice = 0;

    // `device` may be nullptr: silent mixer.
    explicit AlMixer(std::unique_ptr<AlDevice> device);
    AlMixer(const AlMixer&) = delete;
    AlMixer& operator=(const AlMixer&) = delete;
    ~AlMixer();

    bool IsSilent() const { return device == nullptr; }
    // Stops every voice and closes the device at once, whoever still holds the mixer: silent after.
    void Close();
    AlDevice* Device() const { return device.get(); }

    // Starts a voice of the clip known by `clipKey` (its PCM is uploaded on the first play).
    // Answers NoVoice when the PCM cannot be played (no frames, more than two channels).
    VoiceId Play(const void* clipKey, const PcmView& pcm, const VoiceParams& params);
    // Applies volume, pitch and looping to a playing voice at once.
    void Set(VoiceId voice, const VoiceParams& params);
    void Stop(VoiceId voice);
    bool IsPlaying(VoiceId voice) const;
    // Seconds into the clip at pitch 1; 0 for a voice that is not playing.
    double Position(VoiceId voice) const;
    std::size_t PlayingVoices() const;

    // Frees the sources of voices that have ended; `seconds` advances the silent mixer's clock.
    void Update(double seconds);
    // Every voice holds its position while paused, except the one-shots started since the last
    // Update: those were set off by the pause itself (a held sound let go plays its ending clip),
    // so they play out.
    void SetPaused(bool paused);
    bool Paused() const { return paused; }
    // Stops the clip's voices and releases its buffer (the clip is about to go away).
    void ForgetClip(const void* clipKey);

    // Loopback devices only: mixes the next frames (also advances the silent clock bookkeeping).
    std::vector<float> Render(int frames);

private:
    struct Voice {
        const void* Clip = nullptr;
        unsigned Source = 0;
        VoiceParams Params;
        double ClipSeconds = 0;
        double SilentPosition = 0; // silent mixer only
        bool Ended = false;        // silent mixer only
        bool Fresh = true;         // started since the last Update
        bool PlaysOut = false;     // a one-shot that a pause does not hold
    };

    unsigned BufferFor(const void* clipKey, const PcmView& pcm);
    unsigned TakeSource();
    void Release(Voice& voice);
    bool SourcePlaying(unsigned source) const;
    void Apply(const Voice& voice, bool starting) const;
    bool Held(const Voice& voice) const {
        return (paused && !voice.PlaysOut) || !(voice.Params.Pitch > 0.0f);
    }

    std::unique_ptr<AlDevice> device;
    std::unordered_map<const void*, unsigned> buffers;
    std::unordered_map<VoiceId, Voice> voices;
    std::vector<unsigned> freeSources;
    VoiceId nextVoice = 1;
    bool paused = false;
};

} // namespace Platform::Frontend
