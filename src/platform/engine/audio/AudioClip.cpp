/*
 * Builds shared clips from ready PCM data, generated silence, or WAV data in memory or on disk.
 * The other factories finish in Create, which moves the name and samples into the clip. Both WAV
 * routes pass their bytes to ParseWav and turn a parse error into an AudioClipError that starts
 * with the clip name or the file path.
 */
#include "platform/engine/audio/AudioClip.h"

#include "platform/engine/audio/WavReader.h"

#include <cmath>
#include <fstream>
#include <vector>

namespace Platform::Runtime {

namespace {
// Sound assets are short effects and tracks; anything larger is refused rather than read whole.
constexpr std::uintmax_t MaxWavFileBytes = 512ull * 1024 * 1024;
} // namespace

AudioClip::AudioClip(std::string name, PcmData data) : name(std::move(name)), data(std::move(data)) {}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, PcmData data) {
    return std::make_shared<AudioClip>(std::move(name), std::move(data));
}

std::shared_ptr<AudioClip> AudioClip::CreateSilent(std::string name, float seconds, int sampleRate,
                                                   int channels) {
    PcmData pcm;
    pcm.SampleRate = sampleRate > 0 ? sampleRate : 44100;
    pcm.Channels = channels > 0 ? channels : 1;
    pcm.Format = SampleFormat::Int16;
    // A zero, negative or non-finite length gives an empty clip. Half a second at 44100 Hz is
    // 22050 frames, which in stereo makes 44100 samples.
    const double frames = std::isfinite(seconds) && seconds > 0 ? std::round(seconds * pcm.SampleRate) : 0.0;
    pcm.Int16Samples.assign(static_cast<std::size_t>(frames) * static_cast<std::size_t>(pcm.Channels), 0);
    return Create(std::move(name), std::move(pcm));
}

std::shared_ptr<AudioClip> AudioClip::FromWavBytes(std::string name, std::span<const std::uint8_t> bytes) {
    WavParseResult parsed = ParseWav(bytes);
    if (!parsed.Ok()) {
        throw AudioClipError("audio clip '" + name + "': " + parsed.Error);
    }
    return Create(std::move(name), std::move(*parsed.Data));
}

std::shared_ptr<AudioClip> AudioClip::LoadWavFile(const std::filesystem::path& path, std::string name) {
    std::error_code error;
    // The error_code overload does not throw filesystem_error, so a missing file can be reported
    // as an AudioClipError like the other failures.
    const auto size = std::filesystem::file_size(path, error);
    if (error) {
        throw AudioClipError("cannot read audio file " + path.string() + ": " + error.message());
    }
    // Checked before the buffer is allocated, so an oversized file costs no memory.
    if (size > MaxWavFileBytes) {
        throw AudioClipError("audio file " + path.string() + " is too large (" + std::to_string(size) +
                             " bytes)");
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    // A read that delivers fewer bytes than the measured size also fails here, as does a file that
    // cannot be opened.
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        throw AudioClipError("cannot read audio file " + path.string());
    }
    WavParseResult parsed = ParseWav(bytes);
    if (!parsed.Ok()) {
        throw AudioClipError("audio file " + path.string() + ": " + parsed.Error);
    }
    return Create(std::move(name), std::move(*parsed.Data));
}

} // namespace Platform::Runtime
