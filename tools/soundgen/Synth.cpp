/*
 * Synthesises short sounds as mono float buffers and writes them as 16-bit WAV files. The voice
 * functions each return a new buffer of Samples(seconds) values; Mix adds such voices into a
 * longer buffer, Normalize and FadeEdges finish it, and WriteWav clamps and stores it. Sums may
 * pass 1 on the way, so levelling belongs after the last Mix. Noise comes from a seeded generator,
 * which makes a voice repeat exactly for the same seed.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace SoundGen {
namespace {

constexpr double TwoPi = 2.0 * std::numbers::pi;

double Seconds(std::size_t index) {
    return static_cast<double>(index) / SampleRate;
}

// Writes the lowest byte first, as WAV requires, whatever the machine's own byte order: 0x1234 in
// two bytes becomes 34 12.
void PutLe(std::FILE* file, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        std::fputc(static_cast<int>((value >> (8 * i)) & 0xFFu), file);
    }
}

} // namespace

// Advances the state and maps it to -1..1. The state must not be zero, since shifts and xors of
// zero stay zero and the output would be stuck at -1.
float Noise::Next() {
    // xorshift32
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<float>(static_cast<double>(state) / 2147483647.5 - 1.0);
}

int Samples(double seconds) {
    return static_cast<int>(std::lround(seconds * SampleRate));
}

double NoteHz(int midiNote) {
    // Note 69 is 440 Hz and 12 notes double the frequency: 81 gives 880 Hz, 60 about 261.6 Hz.
    return 440.0 * std::pow(2.0, (midiNote - 69) / 12.0);
}

// Adds to what the target already holds. With wrap, a tail running past the end continues at the
// start, which suits loops: 4 samples at offset 8 of a 10-sample target land on 8, 9, 0 and 1.
// Without it the last two are dropped.
void Mix(Buffer& target, const Buffer& voice, std::size_t offset, float gain, bool wrap) {
    for (std::size_t i = 0; i < voice.size(); ++i) {
        std::size_t at = offset + i;
        if (at >= target.size()) {
            // The check for an empty target also keeps the modulo below from dividing by zero.
            if (!wrap || target.empty()) {
                return;
            }
            at %= target.size();
        }
        target[at] += gain * voice[i];
    }
}

void Normalize(Buffer& buffer, float peak) {
    float max = 0.0f;
    for (float s : buffer) {
        max = std::max(max, std::fabs(s));
    }
    // A silent or empty buffer has no peak to scale by and is left unchanged.
    if (max <= 0.0f) {
        return;
    }
    for (float& s : buffer) {
        s *= peak / max;
    }
}

void FadeEdges(Buffer& buffer, double seconds) {
    // At most half the buffer, so the two ramps do not overlap. With n = 4 the gains are 0, 0.25,
    // 0.5 and 0.75 inwards from both ends, so the outermost samples become exactly zero.
    const std::size_t n = std::min(buffer.size() / 2, static_cast<std::size_t>(Samples(seconds)));
    for (std::size_t i = 0; i < n; ++i) {
        const float g = static_cast<float>(i) / static_cast<float>(n);
        buffer[i] *= g;
        buffer[buffer.size() - 1 - i] *= g;
    }
}

Buffer Pluck(double hz, double seconds, double brightness, std::uint32_t seed) {
    // Karplus-Strong string: a noise burst in a delay line with a gentle low-pass.
    Buffer out(static_cast<std::size_t>(Samples(seconds)));
    // The delay length sets the pitch: one trip round the line is one period, cut to whole
    // samples. The minimum of 2 keeps the next sample distinct from the current one.
    const auto period = static_cast<std::size_t>(std::max(2.0, SampleRate / hz));
    std::vector<float> line(period);
    Noise noise(seed);
    for (float& s : line) {
        s = noise.Next();
    }
    const auto blend = static_cast<float>(brightness);
    std::size_t pos = 0;
    float previous = 0.0f;
    for (float& s : out) {
        const float current = line[pos];
        const float next = line[(pos + 1) % period];
        // Brightness 1 only applies the 0.996 loss, while 0 averages neighbouring samples fully
        // and dulls the tone faster. The result goes back into the line, so the loss builds up on
        // each trip round.
        const float filtered = 0.996f * (blend * current + (1.0f - blend) * 0.5f * (current + next));
        s = 0.5f * (current + previous);
        previous = current;
        line[pos] = filtered;
        pos = (pos + 1) % period;
    }
    return out;
}

Buffer Bell(double hz, double seconds, double ratio, double index) {
    Buffer out(static_cast<std::size_t>(Samples(seconds)));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = Seconds(i);
        const double env = std::exp(-t * 4.0 / seconds);
        // Frequency modulation whose depth follows the envelope, so the overtones fade along with
        // the loudness.
        const double mod = index * env * std::sin(TwoPi * hz * ratio * t);
        // The last factor is an attack of 2.5 ms (1/400 s) that avoids a click at the start.
        out[i] = static_cast<float>(env * std::sin(TwoPi * hz * t + mod) * std::min(1.0, t * 400.0));
    }
    return out;
}

Buffer SineSweep(double fromHz, double toHz, double seconds, double decay) {
    Buffer out(static_cast<std::size_t>(Samples(seconds)));
    double phase = 0.0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = Seconds(i);
        const double k = t / seconds;
        // Equal times give equal pitch ratios: from 200 to 800 Hz the midpoint is 400, not 500.
        // Both frequencies must be above zero.
        const double hz = fromHz * std::pow(toHz / fromHz, k);
        // Adding up the phase step by step keeps the wave continuous while the frequency changes.
        phase += TwoPi * hz / SampleRate;
        out[i] = static_cast<float>(std::exp(-t * decay) * std::sin(phase));
    }
    return out;
}

Buffer SquareSweep(double fromHz, double toHz, double seconds, double decay, double duty) {
    Buffer out(static_cast<std::size_t>(Samples(seconds)));
    double phase = 0.0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = Seconds(i);
        const double hz = fromHz * std::pow(toHz / fromHz, t / seconds);
        phase += hz / SampleRate;
        // Phase is counted in cycles here and kept within 0..1, so it can be compared with duty:
        // at 0.25 the wave is high for the first quarter of a cycle.
        phase -= std::floor(phase);
        // Soften the square with a little of the sine so it is not harsh at this sample rate.
        const double square = phase < duty ? 1.0 : -1.0;
        const double sine = std::sin(TwoPi * phase);
        out[i] = static_cast<float>(std::exp(-t * decay) * (0.35 * square + 0.65 * sine));
    }
    return out;
}

Buffer Kick(double seconds) {
    Buffer out(static_cast<std::size_t>(Samples(seconds)));
    double phase = 0.0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = Seconds(i);
        // The pitch drops quickly from 155 Hz towards 45 Hz and is about 50.5 Hz after 0.1 s.
        const double hz = 45.0 + 110.0 * std::exp(-t * 30.0);
        phase += TwoPi * hz / SampleRate;
        out[i] = static_cast<float>(std::exp(-t * 9.0) * std::sin(phase));
    }
    return out;
}

Buffer Snare(double seconds, std::uint32_t seed) {
    Buffer out(static_cast<std::size_t>(Samples(seconds)));
    Noise noise(seed);
    float low = 0.0f;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = Seconds(i);
        const float n = noise.Next();
        // low trails the noise as a simple low-pass, so n - low keeps the hiss. The 190 Hz body
        // dies away faster than that hiss.
        low += 0.35f * (n - low);
        const double body = 0.4 * std::sin(TwoPi * 190.0 * t) * std::exp(-t * 25.0);
        out[i] = static_cast<float>(body + 0.7 * (n - low) * std::exp(-t * 18.0));
    }
    return out;
}

Buffer HiHat(double seconds, std::uint32_t seed) {
    Buffer out(static_cast<std::size_t>(Samples(seconds)));
    Noise noise(seed);
    float previous = 0.0f;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float n = noise.Next();
        // The difference of neighbouring samples removes low frequencies; halving it keeps the
        // result within -1..1.
        out[i] = static_cast<float>((n - previous) * 0.5 * std::exp(-Seconds(i) * 60.0));
        previous = n;
    }
    return out;
}

Buffer Pad(const std::vector<double>& hz, double seconds, double attack, double release) {
    Buffer out(static_cast<std::size_t>(Samples(seconds)));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = Seconds(i);
        // The smallest of the three wins: rise, full level or fall. With 4 s, attack 1 and release
        // 2, the level is 0.5 at both 0.5 s and 3 s. Attack and release must be above zero.
        const double env = std::min({1.0, t / attack, std::max(0.0, (seconds - t) / release)});
        double s = 0.0;
        for (double f : hz) {
            s += std::sin(TwoPi * f * t) + 0.3 * std::sin(TwoPi * 2.0 * f * t) +
                 0.1 * std::sin(TwoPi * 3.0 * f * t);
        }
        // Dividing by the number of notes keeps chords of different sizes at a similar level; hz
        // must not be empty.
        out[i] = static_cast<float>(env * s / static_cast<double>(hz.size()));
    }
    return out;
}

Buffer SoftBass(double hz, double seconds) {
    Buffer out(static_cast<std::size_t>(Samples(seconds)));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = Seconds(i);
        // A 5 ms rise, a steady decay, and a 10 ms fade to silence at the end, so notes placed
        // back to back do not click.
        const double env =
            std::min(1.0, t * 200.0) * std::exp(-t * 3.0) * std::min(1.0, (seconds - t) * 100.0);
        out[i] = static_cast<float>(env * (std::sin(TwoPi * hz * t) + 0.25 * std::sin(TwoPi * 2.0 * hz * t)));
    }
    return out;
}

bool WriteWav(const std::string& path, const Buffer& buffer) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const auto dataBytes = static_cast<std::uint32_t>(buffer.size() * 2);
    std::fputs("RIFF", file);
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8
    // for the data header make 36, plus the samples.
    PutLe(file, 36 + dataBytes, 4);
    std::fputs("WAVEfmt ", file);
    PutLe(file, 16, 4);
    PutLe(file, 1, 2); // PCM
    PutLe(file, 1, 2); // mono
    PutLe(file, SampleRate, 4);
    // Bytes per second, followed by bytes per sample frame and bits per sample; all three follow
    // from 16-bit mono and must change together.
    PutLe(file, SampleRate * 2, 4);
    PutLe(file, 2, 2);
    PutLe(file, 16, 2);
    std::fputs("data", file);
    PutLe(file, dataBytes, 4);
    for (float s : buffer) {
        // Clamping first prevents loud samples from wrapping round to the opposite sign; 1 becomes
        // 32767 and -1 becomes -32767.
        const auto pcm = static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
        PutLe(file, static_cast<std::uint16_t>(pcm), 2);
    }
    const bool ok = std::ferror(file) == 0;
    // fclose stands first so that it runs even after a write error, and its own result counts
    // because buffered data may only fail to reach the disk here.
    return std::fclose(file) == 0 && ok;
}

} // namespace SoundGen
