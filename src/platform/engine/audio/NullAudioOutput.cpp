/*
 * Simulates playback without a device: Start appends a record to voices, and Update moves it
 * forward until it ends, wraps or is found stopped. Ids are handed out in rising order and voices
 * is only appended to or emptied, so it stays sorted by Id and lookups can use a binary search.
 * Ended records stay in voices as history, while live holds the indices Update still has to visit.
 */
#include "platform/engine/audio/NullAudioOutput.h"

#include <algorithm>
#include <cmath>

namespace Platform::Runtime {

VoiceId NullAudioOutput::Start(const VoiceSettings& settings) {
    if (!settings.Clip) {
        return NoVoice;
    }
    Voice voice;
    // The counter carries on after Clear, so an id from before it does not match a voice started
    // later.
    voice.Id = nextId++;
    voice.Clip = settings.Clip;
    voice.ClipName = settings.Clip->Name();
    voice.Volume = settings.Volume;
    voice.Pitch = settings.Pitch;
    voice.Loop = settings.Loop;
    voice.Playing = true;
    voice.Order = voices.size();
    // The index is taken before the push, when size() is the slot the new record will fill.
    live.push_back(voices.size());
    voices.push_back(std::move(voice));
    return voices.back().Id;
}

NullAudioOutput::Voice* NullAudioOutput::FindPlaying(VoiceId id) {
    // Ids grow with the start order, so the record sits at a known place.
    if (id == NoVoice || id >= nextId) {
        return nullptr;
    }
    auto it = std::lower_bound(voices.begin(), voices.end(), id,
                               [](const Voice& v, VoiceId wanted) { return v.Id < wanted; });
    return it != voices.end() && it->Id == id && it->Playing ? &*it : nullptr;
}

const NullAudioOutput::Voice* NullAudioOutput::Find(VoiceId id) const {
    auto it = std::lower_bound(voices.begin(), voices.end(), id,
                               [](const Voice& v, VoiceId wanted) { return v.Id < wanted; });
    return it != voices.end() && it->Id == id ? &*it : nullptr;
}

// The index stays in live until the next Update drops it. An ended voice cannot be changed or
// resumed, since FindPlaying no longer returns it.
void NullAudioOutput::Stop(VoiceId id) {
    if (Voice* voice = FindPlaying(id)) {
        voice->Playing = false;
        voice->Stopped = true;
        voice->Position = 0.0f;
    }
}

void NullAudioOutput::SetVolume(VoiceId id, float volume) {
    if (Voice* voice = FindPlaying(id)) {
        voice->Volume = volume;
    }
}

void NullAudioOutput::SetPitch(VoiceId id, float pitch) {
    if (Voice* voice = FindPlaying(id)) {
        voice->Pitch = pitch;
    }
}

void NullAudioOutput::SetLoop(VoiceId id, bool loop) {
    if (Voice* voice = FindPlaying(id)) {
        voice->Loop = loop;
    }
}

bool NullAudioOutput::IsPlaying(VoiceId id) const {
    const Voice* voice = Find(id);
    return voice && voice->Playing;
}

float NullAudioOutput::Position(VoiceId id) const {
    const Voice* voice = Find(id);
    return voice && voice->Playing ? voice->Position : 0.0f;
}

void NullAudioOutput::Update(float deltaSeconds) {
    // Written as a negated test so that a NaN delta is turned away along with zero and negative
    // ones.
    if (paused || !(deltaSeconds > 0.0f)) {
        return;
    }
    std::erase_if(live, [this, deltaSeconds](std::size_t index) {
        Voice& voice = voices[index];
        if (!voice.Playing) {
            return true;
        }
        // A voice with zero, negative or NaN pitch stands still but stays in live, so a later
        // SetPitch can move it on.
        if (!(voice.Pitch > 0.0f)) {
            return false;
        }
        const float length = voice.Clip->Length();
        voice.Position += deltaSeconds * voice.Pitch;
        if (voice.Position < length) {
            return false;
        }
        if (voice.Loop && length > 0.0f) {
            // With length 2, position 1.5, pitch 2 and a delta of 0.5, the position reaches 2.5
            // and wraps to 0.5. A zero-length loop skips this and ends below, as fmod by zero
            // gives NaN.
            voice.Position = std::fmod(voice.Position, length);
            return false;
        }
        voice.Playing = false;
        voice.Position = 0.0f;
        return true;
    });
}

std::vector<NullAudioOutput::Voice> NullAudioOutput::PlayingVoices() const {
    std::vector<Voice> playing;
    std::copy_if(voices.begin(), voices.end(), std::back_inserter(playing),
                 [](const Voice& v) { return v.Playing; });
    return playing;
}

std::size_t NullAudioOutput::PlayingCount() const {
    return static_cast<std::size_t>(
        std::count_if(voices.begin(), voices.end(), [](const Voice& v) { return v.Playing; }));
}

std::vector<NullAudioOutput::Voice> NullAudioOutput::VoicesOf(const std::string& clipName) const {
    std::vector<Voice> matching;
    std::copy_if(voices.begin(), voices.end(), std::back_inserter(matching),
                 [&](const Voice& v) { return v.ClipName == clipName; });
    return matching;
}

} // namespace Platform::Runtime
