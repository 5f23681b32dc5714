/*
 * Holds decoded samples with their rate and channel count, and derives frames and seconds from the
 * vector that Format selects.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Platform::Runtime {

enum class SampleFormat { Int16, Float32 };

// Decoded PCM audio, interleaved by channel. 8-bit sources are widened to Int16.
struct PcmData {
    int SampleRate = 0;
    int Channels = 0;
    SampleFormat Format = SampleFormat::Int16;
    std::vector<std::int16_t> Int16Samples;
    std::vector<float> FloatSamples;

    std::size_t SampleCount() const {
        return Format == SampleFormat::Int16 ? Int16Samples.size() : FloatSamples.size();
    }
    // A partial frame is not counted: 7 samples in 2 channels make 3 frames.
    std::size_t FrameCount() const {
        return Channels > 0 ? SampleCount() / static_cast<std::size_t>(Channels) : 0;
    }
    double LengthSeconds() const {
        return SampleRate > 0 ? static_cast<double>(FrameCount()) / SampleRate : 0.0;
    }
};

} // namespace Platform::Runtime
