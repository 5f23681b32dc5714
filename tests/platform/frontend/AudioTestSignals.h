/*
 * Makes a mono 16-bit sine to feed into audio tests and measures what comes out: one channel of
 * interleaved stereo floats, its loudest sample and its cycle count. The functions keep no state
 * and leave their arguments unchanged, so they can be chained freely.
 */
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace Platform::Frontend::Testing {

inline std::vector<std::int16_t> Sine(double frequency, double seconds, int sampleRate = 44100,
                                      double amplitude = 0.5) {
    // The cast drops a partial sample: 0.25 s at 44100 gives 11025.
    std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds * sampleRate));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double value = amplitude * std::sin(2.0 * std::numbers::pi * frequency * i / sampleRate);
        samples[i] = static_cast<std::int16_t>(std::lround(value * 32767.0));
    }
    return samples;
}

// Left channel of an interleaved stereo mix.
inline std::vector<float> Left(const std::vector<float>& stereo) {
    std::vector<float> left(stereo.size() / 2);
    for (std::size_t i = 0; i < left.size(); ++i) {
        left[i] = stereo[2 * i];
    }
    return left;
}

inline float Peak(const std::vector<float>& samples) {
    float peak = 0;
    for (float s : samples) {
        peak = std::max(peak, std::abs(s));
    }
    return peak;
}

// Upward zero crossings, ignoring the noise floor.
inline int UpwardCrossings(const std::vector<float>& samples) {
    int crossings = 0;
    bool below = false;
    for (float s : samples) {
        // A dip under -0.01 arms the count and a rise over 0.01 uses it up, so jitter between the
        // two adds nothing.
        if (s < -0.01f) {
            below = true;
        } else if (s > 0.01f && below) {
            ++crossings;
            below = false;
        }
    }
    return crossings;
}

} // namespace Platform::Frontend::Testing
