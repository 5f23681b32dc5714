#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Platform::Frontend {

// A decoded sound: interleaved 16-bit samples.
struct DecodedSound {
    int Channels = 0;
    int SampleRate = 0;
    std::vector<std::int16_t> Samples;

    std::size_t Frames() const {
        return Channels > 0 ? Samples.size() / static_cast<std::size_t>(Channels) : 0;
    }
};

// Decodes WAV (8/16/24/32-bit, float), FLAC and Ogg Vorbis with libsndfile. Answers nothing and
// sets `error` when the data is not a sound libsndfile reads.
std::optional<DecodedSound> DecodeSoundFile(const std::filesystem::path& path, std::string& error);
std::optional<DecodedSound> DecodeSoundBytes(const std::vector<std::uint8_t>& bytes, std::string& error);

} // namespace Platform::Frontend
