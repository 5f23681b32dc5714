// Feeds arbitrary bytes to the WAV reader: it must answer with data or an error text, never crash
// or read outside the input, and what it accepts must be playable as it claims.
#include "platform/engine/audio/WavReader.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

bool Consistent(const Platform::Runtime::WavParseResult& result) {
    if (!result.Ok()) {
        return !result.Error.empty();
    }
    const auto& pcm = *result.Data;
    if (pcm.Channels < 1 || pcm.Channels > Platform::Runtime::MaxWavChannels || pcm.SampleRate < 1 ||
        static_cast<std::uint32_t>(pcm.SampleRate) > Platform::Runtime::MaxWavSampleRate) {
        return false;
    }
    if (pcm.SampleCount() % static_cast<std::size_t>(pcm.Channels) != 0) {
        return false; // a partial frame must have been dropped
    }
    for (const float sample : pcm.FloatSamples) {
        if (!std::isfinite(sample)) {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!Consistent(Platform::Runtime::ParseWav({data, size}))) {
        __builtin_trap();
    }
    return 0;
}
