/*
 * Plays the engine's voices through the page's JavaScript audio object. Starting a voice first
 * gets a buffer for its clip, uploading the samples if the cache has none, and then passes the
 * buffer to JavaScript under a new voice id. Later calls name the voice by that id, and the
 * playing state and position are asked from JavaScript, not tracked here. Update has to run
 * regularly, as it does the clean-up on both sides.
 */
#include "platform/browser/WebAudioOutput.h"

#include "platform/engine/audio/AudioClip.h"

#include <emscripten.h>

// clang-format off
EM_JS(void, zimble_audio_open, (), { Module.zimbleAudio.open(); });
// A heap view is indexed by element, not by byte: address 4096 is index 1024 for floats and 2048
// for 16-bit samples. The count covers all channels, so 100 stereo frames give 200 values. The
// subarray shares the program's memory instead of copying it, so it must not be relied on after
// the call. The number after it is the full scale of the format; divided by 32768, the lowest
// 16-bit sample gives -1.
EM_JS(int, zimble_audio_buffer, (const void* samples, int isFloat, int frames, int channels, int rate), {
    const count = frames * channels;
    const data = isFloat ? HEAPF32.subarray(samples >> 2, (samples >> 2) + count)
                         : HEAP16.subarray(samples >> 1, (samples >> 1) + count);
    return Module.zimbleAudio.buffer(data, isFloat ? 1.0 : 32768.0, frames, channels, rate);
});
EM_JS(void, zimble_audio_free, (int buffer), { Module.zimbleAudio.free(buffer); });
EM_JS(void, zimble_audio_start, (double voice, int buffer, float volume, float pitch, int loop), {
    Module.zimbleAudio.start(voice, buffer, volume, pitch, loop);
});
EM_JS(void, zimble_audio_stop, (double voice), { Module.zimbleAudio.stop(voice); });
EM_JS(void, zimble_audio_volume, (double voice, float volume), { Module.zimbleAudio.volume(voice, volume); });
EM_JS(void, zimble_audio_pitch, (double voice, float pitch), { Module.zimbleAudio.pitch(voice, pitch); });
EM_JS(void, zimble_audio_loop, (double voice, int loop), { Module.zimbleAudio.loop(voice, loop); });
EM_JS(int, zimble_audio_playing, (double voice), { return Module.zimbleAudio.playing(voice) ? 1 : 0; });
EM_JS(float, zimble_audio_position, (double voice), { return Module.zimbleAudio.position(voice); });
EM_JS(void, zimble_audio_reap, (), { Module.zimbleAudio.reap(); });
EM_JS(void, zimble_audio_pause, (int paused), { Module.zimbleAudio.pause(paused); });
// clang-format on

namespace Platform::Browser {

using Runtime::NoVoice;
using Runtime::VoiceId;

namespace {

// Voice ids cross into JavaScript as doubles: exact up to 2^53.
double ToJs(VoiceId voice) {
    // Above that limit neighbouring ids would merge: 2^53 + 1 turns into 2^53.
    return static_cast<double>(voice);
}

} // namespace

WebAudioOutput::WebAudioOutput() {
    zimble_audio_open();
}

int WebAudioOutput::ClipBuffer(const std::shared_ptr<const Runtime::AudioClip>& clip) {
    return buffers.Get(
        clip,
        [](const std::shared_ptr<const Runtime::AudioClip>& made) {
            // The clip's format decides which of the two sample arrays is read, and the flag
            // passed along must match it.
            const auto& data = made->Data();
            const bool isFloat = data.Format == Runtime::SampleFormat::Float32;
            const void* samples = isFloat ? static_cast<const void*>(data.FloatSamples.data())
                                          : static_cast<const void*>(data.Int16Samples.data());
            return zimble_audio_buffer(samples, isFloat ? 1 : 0, static_cast<int>(made->Samples()),
                                       made->Channels(), made->Frequency());
        },
        [](const Runtime::AudioClip*, int buffer) { zimble_audio_free(buffer); });
}

// A clip that is missing, empty or without channels or a rate gives NoVoice, as does a buffer of
// 0. The id is taken after these checks, so a refused start uses none up.
VoiceId WebAudioOutput::Start(const Runtime::VoiceSettings& settings) {
    if (!settings.Clip || settings.Clip->Samples() == 0 || settings.Clip->Channels() <= 0 ||
        settings.Clip->Frequency() <= 0) {
        return NoVoice;
    }
    const int buffer = ClipBuffer(settings.Clip);
    if (buffer == 0) {
        return NoVoice;
    }
    const VoiceId voice = next++;
    zimble_audio_start(ToJs(voice), buffer, settings.Volume, settings.Pitch, settings.Loop ? 1 : 0);
    return voice;
}

void WebAudioOutput::Stop(VoiceId voice) {
    zimble_audio_stop(ToJs(voice));
}

void WebAudioOutput::SetVolume(VoiceId voice, float volume) {
    zimble_audio_volume(ToJs(voice), volume);
}

void WebAudioOutput::SetPitch(VoiceId voice, float pitch) {
    zimble_audio_pitch(ToJs(voice), pitch);
}

void WebAudioOutput::SetLoop(VoiceId voice, bool loop) {
    zimble_audio_loop(ToJs(voice), loop ? 1 : 0);
}

// NoVoice is answered here, as not playing, without a call into JavaScript.
bool WebAudioOutput::IsPlaying(VoiceId voice) const {
    return voice != NoVoice && zimble_audio_playing(ToJs(voice)) != 0;
}

float WebAudioOutput::Position(VoiceId voice) const {
    return voice != NoVoice ? zimble_audio_position(ToJs(voice)) : 0.0f;
}

void WebAudioOutput::Update(float) {
    zimble_audio_reap();
    // Uses the same release call as ClipBuffer, so a buffer dropped by either route is freed in
    // JavaScript too.
    buffers.Sweep([](const Runtime::AudioClip*, int buffer) { zimble_audio_free(buffer); });
}

void WebAudioOutput::SetPaused(bool paused) {
    zimble_audio_pause(paused ? 1 : 0);
}

} // namespace Platform::Browser
