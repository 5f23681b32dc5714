#pragma once

#include "platform/engine/FieldCodec.h"
#include "platform/engine/audio/PcmData.h"

#include <filesystem>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>

namespace Platform::Runtime {

// A sound asset: its name is the asset name (the file name without folder and extension), which
// the game uses as the sound's id. Immutable once made, shared between channels and voices.
class AudioClip {
public:
    AudioClip(std::string name, PcmData data);

    static std::shared_ptr<AudioClip> Create(std::string name, PcmData data);
    // A clip of silence of the given length, for tests and placeholders.
    static std::shared_ptr<AudioClip> CreateSilent(std::string name, float seconds, int sampleRate = 44100,
                                                   int channels = 1);
    // Decodes a WAV image held in memory; throws AudioClipError naming `name` when it is malformed.
    static std::shared_ptr<AudioClip> FromWavBytes(std::string name, std::span<const std::uint8_t> bytes);
    // Reads and decodes a WAV file; throws AudioClipError naming the file when it cannot.
    static std::shared_ptr<AudioClip> LoadWavFile(const std::filesystem::path& path, std::string name);

    const std::string& Name() const { return name; }
    int Frequency() const { return data.SampleRate; }
    int Channels() const { return data.Channels; }
    // Frames (one sample per channel).
    std::size_t Samples() const { return data.FrameCount(); }
    // Seconds at pitch 1.
    float Length() const { return static_cast<float>(data.LengthSeconds()); }
    const PcmData& Data() const { return data; }

private:
    std::string name;
    PcmData data;
};

class AudioClipError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Scene and asset fields of type std::shared_ptr<AudioClip>: the clip's asset name (loaded
// through AudioClips), or null.
template <>
struct FieldCodec<std::shared_ptr<AudioClip>> {
    static bool Read(const nlohmann::json& value, std::shared_ptr<AudioClip>& out, FieldContext& context);
};

} // namespace Platform::Runtime
