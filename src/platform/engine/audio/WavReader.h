#pragma once

#include "platform/engine/audio/PcmData.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace Platform::Runtime {

struct WavParseResult {
    std::optional<PcmData> Data;
    std::string Error; // set when Data is empty

    bool Ok() const { return Data.has_value(); }
};

// Reads a RIFF/WAVE image held in memory: PCM 8/16-bit and IEEE float 32-bit, plain or
// WAVE_FORMAT_EXTENSIBLE. Never throws and never reads outside `bytes`; anything else is
// answered with an error text. A data chunk that claims more bytes than the file holds is
// cut to what is there (streamed writers leave the size unset), a trailing partial frame is
// dropped, and non-finite float samples become silence.
WavParseResult ParseWav(std::span<const std::uint8_t> bytes);

// Upper bounds accepted by ParseWav.
inline constexpr int MaxWavChannels = 8;
inline constexpr std::uint32_t MaxWavSampleRate = 768000;

} // namespace Platform::Runtime
