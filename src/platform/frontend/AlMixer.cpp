/*
 * Turns play requests into OpenAL sources, or into plain bookkeeping when there is no device. Play
 * finds or uploads the clip's buffer, takes a source from the free pool or makes one, and lets
 * Apply push the parameters and start it; Set and SetPaused go through Apply again. A voice that
 * ended by itself stays in the map until Update returns its source to the pool, so Update has to
 * run regularly. BufferFor, TakeSource and Apply rely on their caller having made the device's
 * context current.
 */
#include "platform/frontend/AlMixer.h"

#include <AL/al.h>
#include <AL/alext.h>
#include <algorithm>
#include <cmath>

namespace Platform::Frontend {

namespace {

// OpenAL rejects a negative gain, so -0.5 becomes 0, as do NaN and infinity; 1.5 passes unchanged.
float SafeVolume(float volume) {
    return std::isfinite(volume) ? std::max(volume, 0.0f) : 0.0f;
}

ALint SourceState(unsigned source) {
    // A failed query leaves this value untouched, so a source that cannot be read counts as ended.
    ALint state = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
}

} // namespace

AlMixer::AlMixer(std::unique_ptr<AlDevice> device) : device(std::move(device)) {}

AlMixer::~AlMixer() {
    Close();
}

void AlMixer::Close() {
    if (device == nullptr) {
        return;
    }
    device->MakeCurrent();
    // Sources go before buffers, since OpenAL refuses to delete a buffer still attached to a
    // source, and the device goes last because the deletions need its context.
    for (auto& [id, voice] : voices) {
        alSourceStop(voice.Source);
        alDeleteSources(1, &voice.Source);
    }
    for (unsigned source : freeSources) {
        alDeleteSources(1, &source);
    }
    for (auto& [key, buffer] : buffers) {
        alDeleteBuffers(1, &buffer);
    }
    voices.clear();
    freeSources.clear();
    buffers.clear();
    device.reset();
}

unsigned AlMixer::BufferFor(const void* clipKey, const PcmView& pcm) {
    // A known key returns its buffer without looking at pcm, so ForgetClip must run before the
    // same address can stand for another clip.
    if (auto found = buffers.find(clipKey); found != buffers.end()) {
        return found->second;
    }
    ALuint buffer = 0;
    // Clears any older error, so that the check below judges only this call. A failure returns 0
    // and stores nothing, which lets the next play try again.
    alGetError();
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR) {
        return 0;
    }
    const ALenum format = pcm.Channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    // Two bytes per sample: 44100 stereo frames make 44100 * 2 * 2 = 176400 bytes.
    const auto bytes = static_cast<ALsizei>(pcm.Frames * static_cast<std::size_t>(pcm.Channels) * 2);
    alBufferData(buffer, format, pcm.Samples, bytes, pcm.SampleRate);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer);
        return 0;
    }
    buffers.emplace(clipKey, buffer);
    return buffer;
}

unsigned AlMixer::TakeSource() {
    if (!freeSources.empty()) {
        unsigned source = freeSources.back();
        freeSources.pop_back();
        return source;
    }
    ALuint source = 0;
    alGetError();
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) {
        return 0;
    }
    // Non-positional: every voice sounds centred, whatever the listener.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    // Set only at creation: Apply leaves these two properties alone, so a source reused from the
    // pool still has them.
    alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    return source;
}

void AlMixer::Apply(const Voice& voice, bool starting) const {
    alSourcef(voice.Source, AL_GAIN, SafeVolume(voice.Params.Volume));
    alSourcei(voice.Source, AL_LOOPING, voice.Params.Loop ? AL_TRUE : AL_FALSE);
    if (voice.Params.Pitch > 0.0f && std::isfinite(voice.Params.Pitch)) {
        alSourcef(voice.Source, AL_PITCH, voice.Params.Pitch);
    }
    // A source from the pool reads AL_STOPPED, just like a voice that has ended, so `starting`
    // tells a new voice from one that must not replay. A source already playing is left alone on
    // later calls, because alSourcePlay would send it back to its beginning.
    const ALint state = SourceState(voice.Source);
    if (Held(voice)) {
        // A voice started while held stays at its first sample (initial state).
        if (state == AL_PLAYING) {
            alSourcePause(voice.Source);
        }
    } else if (starting || state == AL_PAUSED || state == AL_INITIAL) {
        alSourcePlay(voice.Source);
    }
}

AlMixer::VoiceId AlMixer::Play(const void* clipKey, const PcmView& pcm, const VoiceParams& params) {
    // Checked for the silent mixer too, so both refuse the same clips. It also keeps ClipSeconds
    // above zero, which the wrap-around in Update divides by.
    if (pcm.Samples == nullptr || pcm.Frames == 0 || pcm.Channels < 1 || pcm.Channels > 2 ||
        pcm.SampleRate <= 0) {
        return NoVoice;
    }
    Voice voice;
    voice.Clip = clipKey;
    voice.Params = params;
    voice.ClipSeconds = static_cast<double>(pcm.Frames) / pcm.SampleRate;
    if (device != nullptr) {
        device->MakeCurrent();
        const unsigned buffer = BufferFor(clipKey, pcm);
        if (buffer == 0) {
            return NoVoice;
        }
        voice.Source = TakeSource();
        if (voice.Source == 0) {
            return NoVoice;
        }
        alSourcei(voice.Source, AL_BUFFER, static_cast<ALint>(buffer));
        Apply(voice, true);
    }
    // Ids count up and are not reused, so an old id cannot reach a newer voice.
    const VoiceId id = nextVoice++;
    voices.emplace(id, voice);
    return id;
}

void AlMixer::Set(VoiceId id, const VoiceParams& params) {
    auto found = voices.find(id);
    if (found == voices.end() || !IsPlaying(id)) {
        return;
    }
    found->second.Params = params;
    if (device != nullptr) {
        device->MakeCurrent();
        Apply(found->second, false);
    }
}

void AlMixer::Release(Voice& voice) {
    if (device != nullptr && voice.Source != 0) {
        device->MakeCurrent();
        // The source must stop first: OpenAL does not let the buffer of a playing source change.
        // Detaching it here is what allows ForgetClip to delete the buffer afterwards.
        alSourceStop(voice.Source);
        alSourcei(voice.Source, AL_BUFFER, 0);
        freeSources.push_back(voice.Source);
        voice.Source = 0;
    }
}

void AlMixer::Stop(VoiceId id) {
    auto found = voices.find(id);
    if (found == voices.end()) {
        return;
    }
    Release(found->second);
    voices.erase(found);
}

// Every tracked voice is alive until its source stops by itself (held voices are paused or initial).
bool AlMixer::SourcePlaying(unsigned source) const {
    return SourceState(source) != AL_STOPPED;
}

bool AlMixer::IsPlaying(VoiceId id) const {
    auto found = voices.find(id);
    if (found == voices.end()) {
        return false;
    }
    if (device == nullptr) {
        // Ended changes only in Update, so a silent voice plays on until the Update that carries
        // it past its end.
        return !found->second.Ended;
    }
    device->MakeCurrent();
    return SourcePlaying(found->second.Source);
}

double AlMixer::Position(VoiceId id) const {
    if (!IsPlaying(id)) {
        return 0.0;
    }
    // IsPlaying has just found this id and made the context current, so neither is repeated here.
    const Voice& voice = voices.at(id);
    if (device == nullptr) {
        return voice.SilentPosition;
    }
    ALfloat seconds = 0;
    alGetSourcef(voice.Source, AL_SEC_OFFSET, &seconds);
    return seconds;
}

std::size_t AlMixer::PlayingVoices() const {
    std::size_t count = 0;
    for (const auto& [id, voice] : voices) {
        count += IsPlaying(id) ? 1 : 0;
    }
    return count;
}

void AlMixer::Update(double seconds) {
    if (device != nullptr) {
        device->MakeCurrent();
    }
    for (auto it = voices.begin(); it != voices.end();) {
        Voice& voice = it->second;
        voice.Fresh = false;
        if (device == nullptr && !Held(voice) && seconds > 0) {
            // With a clip of 2 s at position 1.9, a step of 0.1 s at pitch 2 reaches 2.1: a loop
            // goes on from 0.1, a one-shot ends.
            voice.SilentPosition += seconds * voice.Params.Pitch;
            if (voice.SilentPosition >= voice.ClipSeconds) {
                if (voice.Params.Loop) {
                    voice.SilentPosition = std::fmod(voice.SilentPosition, voice.ClipSeconds);
                } else {
                    voice.Ended = true;
                }
            }
        }
        if (IsPlaying(it->first)) {
            ++it;
        } else {
            Release(voice);
            it = voices.erase(it);
        }
    }
}

void AlMixer::SetPaused(bool pause) {
    if (pause == paused) {
        return;
    }
    paused = pause;
    // Both `paused` and PlaysOut must be set before Apply runs below, since Held decides from
    // them. Resuming clears PlaysOut on every voice.
    for (auto& [id, voice] : voices) {
        voice.PlaysOut = pause && voice.Fresh && !voice.Params.Loop;
    }
    if (device == nullptr) {
        return;
    }
    device->MakeCurrent();
    for (auto& [id, voice] : voices) {
        if (SourcePlaying(voice.Source)) {
            Apply(voice, false);
        }
    }
}

void AlMixer::ForgetClip(const void* clipKey) {
    for (auto it = voices.begin(); it != voices.end();) {
        if (it->second.Clip == clipKey) {
            Release(it->second);
            it = voices.erase(it);
        } else {
            ++it;
        }
    }
    // Only a mixer with a device fills `buffers`, and Close empties it, so an entry found here
    // means the device exists.
    if (auto found = buffers.find(clipKey); found != buffers.end()) {
        device->MakeCurrent();
        alDeleteBuffers(1, &found->second);
        buffers.erase(found);
    }
}

std::vector<float> AlMixer::Render(int frames) {
    if (device == nullptr || !device->IsLoopback()) {
        return {};
    }
    device->MakeCurrent();
    return device->Render(frames);
}

} // namespace Platform::Frontend
