// Taps through the game's sound output (OpenAL on the default device), driven like the window
// drives it: one frame every 1/60 s, input looked at when a frame begins, the output updated
// once per frame. A tap comes at a random moment; the frame after it starts the click. Each tap's
// moment is printed on the monotonic clock ("tap <nanoseconds>"), then a held tone plays for a
// while so the recording can show whether the stream ran dry ("tone <start ns> <end ns>").
// Usage: zimble_audio_latency [TAPS] (after three that are not counted)
#include "platform/engine/Log.h"
#include "platform/engine/audio/AudioClip.h"
#include "platform/frontend/OpenAlAudioOutput.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using Platform::Runtime::AudioClip;
using Platform::Runtime::PcmData;
using Platform::Runtime::SampleFormat;

constexpr int Rate = 48000;
constexpr auto Frame = std::chrono::nanoseconds(1'000'000'000 / 60);

// Loud from its first sample, so the onset is where the click begins.
std::shared_ptr<AudioClip> Square(const char* name, double seconds, double hertz, float level) {
    PcmData pcm;
    pcm.SampleRate = Rate;
    pcm.Channels = 1;
    pcm.Format = SampleFormat::Int16;
    const auto frames = static_cast<std::size_t>(seconds * Rate);
    const auto half = static_cast<std::size_t>(Rate / hertz / 2);
    for (std::size_t i = 0; i < frames; ++i) {
        pcm.Int16Samples.push_back(static_cast<std::int16_t>(((i / half) % 2 ? -1 : 1) * level * 32000));
    }
    return AudioClip::Create(name, std::move(pcm));
}

long long Nanoseconds(Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

} // namespace

int main(int argc, char** argv) {
    const int taps = argc > 1 ? std::atoi(argv[1]) : 27;
    Platform::Runtime::Log::SetSinks({});
    auto output = Platform::Frontend::OpenAlAudioOutput::OpenDefault();
    if (output->IsSilent()) {
        std::fprintf(stderr, "no sound device opened\n");
        return 1;
    }
    const auto click = Square("click", 0.03, 1000.0, 1.0f);
    const auto tone = Square("tone", 0.5, 200.0, 0.5f);
    std::mt19937 random(7);
    std::uniform_int_distribution<long long> gap(250'000'000, 450'000'000); // ns between taps

    auto next = Clock::now() + Frame;
    auto frame = [&] {
        std::this_thread::sleep_until(next);
        next += Frame;
        output->Update(1.0f / 60.0f);
    };
    for (int i = 0; i < 30; ++i) { // the stream settles before the first tap
        frame();
    }
    // The first taps of a new stream come late while the sound server starts it: three are not counted.
    constexpr int Unmeasured = 3;
    for (int i = 0; i < Unmeasured + taps; ++i) {
        const auto tap = Clock::now() + std::chrono::nanoseconds(gap(random));
        while (next <= tap) {
            frame();
        }
        std::this_thread::sleep_until(tap);
        if (i >= Unmeasured) {
            std::printf("tap %lld\n", Nanoseconds(tap));
            std::fflush(stdout);
        }
        frame(); // the frame that sees the tap starts the sound
        output->Start({click, 1.0f, 1.0f, false});
    }
    for (int i = 0; i < 30; ++i) {
        frame();
    }
    const auto voice = output->Start({tone, 1.0f, 1.0f, true});
    const auto start = Clock::now();
    for (int i = 0; i < 4 * 60; ++i) {
        frame();
    }
    const auto end = Clock::now();
    output->Stop(voice);
    std::printf("tone %lld %lld\n", Nanoseconds(start), Nanoseconds(end));
    for (int i = 0; i < 30; ++i) {
        frame();
    }
    return 0;
}
