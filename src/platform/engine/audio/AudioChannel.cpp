/*
 * Plays a clip and overlapping one-shots through the shared audio output, keeping one voice record
 * per sound it started. Playing, changing volume, pitch or loop, and querying go through Prune
 * first, which leaves `output` non-null and drops ended voices, so the code after it uses `output`
 * without a check. Destruction goes straight to StopAll, which therefore has to handle an output
 * that was never set.
 */
#include "platform/engine/audio/AudioChannel.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/audio/AudioClips.h"
#include "platform/engine/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

namespace Platform::Runtime {

AudioChannel::~AudioChannel() {
    // After OnDestroy the voice list is already empty, so this second call has nothing left to
    // stop.
    StopAll();
}

void AudioChannel::OnCreate() {
    // Attaching connects the audio output to this engine's frame updates and pause state; further
    // channels on the same live engine return early from it.
    AudioSystem::Attach(Object().GetEngine());
    if (playOnAwake && clip) {
        Play();
    }
}

void AudioChannel::OnDestroy() {
    StopAll();
}

void AudioChannel::Prune() const {
    if (output && output != AudioSystem::Output()) {
        // The output was replaced: sounds on the old one are no longer ours to track.
        voices.clear();
    }
    output = AudioSystem::Output();
    // Const queries also prune, which is why `voices` and `output` are mutable.
    std::erase_if(voices, [this](const Voice& v) { return !output->IsPlaying(v.Id); });
}

void AudioChannel::SetVolume(float value) {
    // Clamping would let a NaN through, since its comparisons are all false.
    if (std::isnan(value)) {
        return;
    }
    volume = std::clamp(value, 0.0f, 1.0f);
    Prune();
    for (const Voice& v : voices) {
        // Each voice keeps its own scale: a one-shot started at scale 0.5 moves to 0.4 when the
        // channel volume becomes 0.8.
        output->SetVolume(v.Id, volume * v.VolumeScale);
    }
}

void AudioChannel::SetPitch(float value) {
    if (std::isnan(value)) {
        return;
    }
    pitch = std::clamp(value, -3.0f, 3.0f);
    Prune();
    for (const Voice& v : voices) {
        output->SetPitch(v.Id, pitch);
    }
}

void AudioChannel::SetLoop(bool value) {
    loop = value;
    Prune();
    for (const Voice& v : voices) {
        // One-shots are skipped, so looping the channel never makes them repeat.
        if (v.Main) {
            output->SetLoop(v.Id, loop);
        }
    }
}

bool AudioChannel::IsPlaying() const {
    Prune();
    return !voices.empty();
}

float AudioChannel::PlaybackPosition() const {
    Prune();
    for (const Voice& v : voices) {
        if (v.Main) {
            return output->Position(v.Id);
        }
    }
    return 0.0f;
}

void AudioChannel::Play() {
    Prune();
    for (const Voice& v : voices) {
        if (v.Main) {
            output->Stop(v.Id);
        }
    }
    // This happens before the clip check, so Play with no clip set still ends the previous main
    // voice.
    std::erase_if(voices, [](const Voice& v) { return v.Main; });
    if (!clip) {
        return;
    }
    const VoiceId id = output->Start({clip, volume, pitch, loop});
    // NoVoice means the output could not start the sound, so there is nothing to track.
    if (id != NoVoice) {
        voices.push_back({id, 1.0f, true});
    }
}

void AudioChannel::Stop() {
    Prune();
    StopAll();
}

void AudioChannel::StopAll() {
    // The voice ids belong to the stored output, so they are stopped there and not on whatever
    // output is current now.
    if (output) {
        for (const Voice& v : voices) {
            output->Stop(v.Id);
        }
    }
    voices.clear();
}

void AudioChannel::PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale) {
    if (!oneShot) {
        Log::Warning("PlayOneShot was called with a null AudioClip on '" + Name() + "'");
        return;
    }
    // A negative scale becomes silence and a non-finite one counts as 1. There is no upper limit:
    // volume 1 with scale 2 starts the voice at 2.
    const float scale = std::isfinite(volumeScale) ? std::max(volumeScale, 0.0f) : 1.0f;
    Prune();
    const VoiceId id = output->Start({std::move(oneShot), volume * scale, pitch, false});
    if (id != NoVoice) {
        voices.push_back({id, scale, false});
    }
}

void AudioChannel::Register(ComponentRegistry& registry) {
    registry.Register<AudioChannel>("AudioChannel")
        .Setter<std::shared_ptr<AudioClip>>(
            "clip", [](AudioChannel& c, std::shared_ptr<AudioClip> v) { c.SetClip(std::move(v)); })
        .Setter<float>("volume", [](AudioChannel& c, float v) { c.SetVolume(v); })
        .Setter<float>("pitch", [](AudioChannel& c, float v) { c.SetPitch(v); })
        .Setter<bool>("loop", [](AudioChannel& c, bool v) { c.SetLoop(v); })
        .Setter<bool>("playOnAwake", [](AudioChannel& c, bool v) { c.SetPlayOnAwake(v); })
        .Operation("Play", &AudioChannel::Play)
        .Operation("Stop", &AudioChannel::Stop);
}

void RegisterAudioTypes(ComponentRegistry& registry) {
    AudioChannel::Register(registry);
}

} // namespace Platform::Runtime
