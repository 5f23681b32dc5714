#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/FieldCodec.h"
#include "platform/engine/audio/AudioClip.h"
#include "platform/engine/audio/AudioOutput.h"

#include <memory>
#include <vector>

namespace Platform::Runtime {

class ComponentRegistry;

// A sound source on a scene object: one clip played with Play (restarting it), any number of
// overlapping one-shots, and volume and pitch that apply to everything it is playing. Sounds go to
// AudioSystem::Output(). Destroying the channel (or its object) stops its sounds.
//
// Scene fields: "clip" (asset name, see AudioClips), "volume", "pitch", "loop", "playOnAwake".
// Operations for event bindings: "Play", "Stop".
class AudioChannel : public Component {
public:
    const std::shared_ptr<AudioClip>& Clip() const { return clip; }
    // A sound already playing keeps its clip; the next Play uses the new one.
    void SetClip(std::shared_ptr<AudioClip> value) { clip = std::move(value); }

    float Volume() const { return volume; }
    // Clamped to 0..1; NaN is ignored.
    void SetVolume(float value);
    float Pitch() const { return pitch; }
    // Playback-rate multiplier, clamped to -3..3; NaN is ignored. Outputs hold a voice whose pitch
    // is 0 or below.
    void SetPitch(float value);
    bool Loop() const { return loop; }
    // Also applies to the clip playing from Play.
    void SetLoop(bool value);
    bool PlayOnAwake() const { return playOnAwake; }
    // Whether OnCreate starts the clip (default true; a channel added by code has no clip yet then).
    void SetPlayOnAwake(bool value) { playOnAwake = value; }

    // Any sound of this channel still playing (the clip or a one-shot).
    bool IsPlaying() const;
    // Seconds into the clip started by Play, 0 when it is not playing.
    float PlaybackPosition() const;

    // Starts the clip from the beginning, stopping the previous Play (one-shots go on). Without a
    // clip it does nothing.
    void Play();
    // Stops the clip and every one-shot.
    void Stop();
    // Plays the clip once on top of whatever plays (never looping) at volume × volumeScale.
    void PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale = 1.0f);

    void OnCreate() override;
    void OnDestroy() override;
    ~AudioChannel() override;

    static void Register(ComponentRegistry& registry);

private:
    struct Voice {
        VoiceId Id = NoVoice;
        float VolumeScale = 1.0f;
        bool Main = false;
    };

    // Drops the voices that have ended; switches to the current output's voices when it changed.
    void Prune() const;
    void StopAll();

    std::shared_ptr<AudioClip> clip;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool playOnAwake = true;
    mutable std::vector<Voice> voices;
    mutable std::shared_ptr<AudioOutput> output; // the output `voices` live on
};

// Registers the audio component types (AudioChannel) in the registry.
void RegisterAudioTypes(ComponentRegistry& registry);

} // namespace Platform::Runtime
