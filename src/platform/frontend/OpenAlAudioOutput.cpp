/*
 * Plays engine audio clips through an AlMixer, converting samples to 16 bit where needed and
 * keeping per-voice state beside it. Start turns a clip into a PcmView, hands it to the mixer and
 * records the clip and its parameters under the returned id; the setters edit that record and send
 * it on. Update has to run regularly, because it advances the mixer, drops finished voices and
 * lets go of buffers whose clips are gone.
 */
#include "platform/frontend/OpenAlAudioOutput.h"

#include "platform/engine/Log.h"

#include <algorithm>
#include <cmath>

namespace Platform::Frontend {

std::shared_ptr<OpenAlAudioOutput> OpenAlAudioOutput::OpenDefault() {
    std::string failure;
    auto device = AlDevice::OpenDefault(failure);
    if (device == nullptr) {
        Runtime::Log::Warning("Audio: " + failure + "; the game runs without sound");
    }
    return std::make_shared<OpenAlAudioOutput>(std::move(device));
}

std::shared_ptr<OpenAlAudioOutput> OpenAlAudioOutput::OpenLoopback(int sampleRate) {
    return std::make_shared<OpenAlAudioOutput>(AlDevice::OpenLoopback(sampleRate));
}

OpenAlAudioOutput::OpenAlAudioOutput(std::unique_ptr<AlDevice> device) : mixer(std::move(device)) {}

PcmView OpenAlAudioOutput::ViewOf(const std::shared_ptr<const Runtime::AudioClip>& clip) {
    const Runtime::PcmData& data = clip->Data();
    // Int16 clips get an entry too, with an empty vector, so that Sweep can report their death to
    // the mixer as well.
    const auto& converted = clips.Get(
        clip,
        [](const std::shared_ptr<const Runtime::AudioClip>& made) {
            std::vector<std::int16_t> widened;
            if (made->Data().Format == Runtime::SampleFormat::Float32) {
                widened.reserve(made->Data().FloatSamples.size());
                for (float sample : made->Data().FloatSamples) {
                    // NaN and infinities become silence, and the clamp keeps the product within 16
                    // bits: 1.5 gives 32767, 0.5 gives 16384, -1 gives -32767.
                    const float clamped = std::isfinite(sample) ? std::clamp(sample, -1.0f, 1.0f) : 0.0f;
                    widened.push_back(static_cast<std::int16_t>(std::lround(clamped * 32767.0f)));
                }
            }
            return widened;
        },
        // A new clip at the address of a dead one: drop what the old one left.
        [this](const Runtime::AudioClip* dead, const auto&) { mixer.ForgetClip(dead); });
    // The view only points at samples owned by the cache entry or by the clip itself.
    const std::int16_t* samples =
        data.Format == Runtime::SampleFormat::Float32 ? converted.data() : data.Int16Samples.data();
    return PcmView{samples, data.FrameCount(), data.Channels, data.SampleRate};
}

Runtime::VoiceId OpenAlAudioOutput::Start(const Runtime::VoiceSettings& settings) {
    if (!settings.Clip) {
        return Runtime::NoVoice;
    }
    const VoiceParams params{settings.Volume, settings.Pitch, settings.Loop};
    const auto id = mixer.Play(settings.Clip.get(), ViewOf(settings.Clip), params);
    if (id != AlMixer::NoVoice) {
        voices.emplace(id, Voice{settings.Clip, params});
    }
    return id;
}

// The mixer takes all parameters at once, so one value is changed in the stored copy and the whole
// set sent again. Ids already stopped or finished are ignored.
void OpenAlAudioOutput::Change(Runtime::VoiceId id, const std::function<void(VoiceParams&)>& change) {
    auto found = voices.find(id);
    if (found == voices.end()) {
        return;
    }
    change(found->second.Params);
    mixer.Set(id, found->second.Params);
}

void OpenAlAudioOutput::Stop(Runtime::VoiceId id) {
    mixer.Stop(id);
    voices.erase(id);
}

void OpenAlAudioOutput::SetVolume(Runtime::VoiceId id, float volume) {
    Change(id, [volume](VoiceParams& p) { p.Volume = volume; });
}

void OpenAlAudioOutput::SetPitch(Runtime::VoiceId id, float pitch) {
    Change(id, [pitch](VoiceParams& p) { p.Pitch = pitch; });
}

void OpenAlAudioOutput::SetLoop(Runtime::VoiceId id, bool loop) {
    Change(id, [loop](VoiceParams& p) { p.Loop = loop; });
}

bool OpenAlAudioOutput::IsPlaying(Runtime::VoiceId id) const {
    return mixer.IsPlaying(id);
}

float OpenAlAudioOutput::Position(Runtime::VoiceId id) const {
    return static_cast<float>(mixer.Position(id));
}

void OpenAlAudioOutput::Update(float deltaSeconds) {
    mixer.Update(std::isfinite(deltaSeconds) ? deltaSeconds : 0.0);
    // Erasing a finished voice releases its hold on the clip, so this comes before the sweep,
    // which can then find that clip dead in the same update.
    std::erase_if(voices, [this](const auto& entry) { return !mixer.IsPlaying(entry.first); });
    // Buffers of clips that nobody holds any more go back to OpenAL.
    clips.Sweep([this](const Runtime::AudioClip* dead, const auto&) { mixer.ForgetClip(dead); });
}

void OpenAlAudioOutput::SetPaused(bool paused) {
    mixer.SetPaused(paused);
}

} // namespace Platform::Frontend
