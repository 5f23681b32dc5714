#include "AllocationCount.h"
#include "RatioReporter.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "reactive/RxTween.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using Tavrin::Base::Utils::RxTweener::EasingFunction;
using Tavrin::Base::Utils::RxTweener::Easings;
using Tavrin::Base::Utils::RxTweener::RxTween;

constexpr int TweenCount = 10000;
constexpr double FrameDelta = 1.0 / 60.0;
// Long enough that no tween completes during a run, short enough that the elapsed time keeps
// growing in single precision (a sum past 2^18 s no longer moves by 1/60) and that every
// progress, eased value and blend stays a normal number: each frame does the same work.
constexpr float Duration = 1.0e5f;
// Untimed frames before the measurement: code, tween state and values are in cache, and the
// elapsed times are past the first frame's.
constexpr int WarmFrames = 60;

// A subnormal anywhere makes the floating-point unit take its slow path and the figure meaningless.
bool AllNormal(const std::vector<float>& values) {
    return std::all_of(values.begin(), values.end(),
                       [](float v) { return std::fpclassify(v) == FP_NORMAL || v == 0.0f; });
}

// One frame of the engine with 10,000 running float tweens, each writing its value to a slot.
void BM_FloatTweensFrame(benchmark::State& state) {
    Platform::Runtime::ScopedLogCapture quiet;
    Platform::Runtime::Engine engine;
    std::vector<float> values(TweenCount);
    std::vector<Platform::Rx::Disposable> subscriptions;
    subscriptions.reserve(TweenCount);
    for (int i = 0; i < TweenCount; ++i) {
        float* slot = &values[i];
        subscriptions.push_back(
            RxTween::Make(static_cast<float>(i), static_cast<float>(i) + 100.0f, Duration, Easings::QuadInOut)
                .Subscribe([slot](float v) { *slot = v; }));
    }
    for (int i = 0; i < WarmFrames; ++i) {
        engine.Step(FrameDelta);
    }
    {
        BenchSupport::AllocationCounter counter(state); // per frame
        for (auto _ : state) {
            engine.Step(FrameDelta);
            benchmark::DoNotOptimize(values.data());
        }
    }
    for (auto& s : subscriptions) {
        s.Dispose();
    }
    if (!AllNormal(values)) {
        state.SkipWithError("a value went subnormal");
    }
    state.counters["items"] = TweenCount;
}

// The same work written by hand: per tween one delta read, one addition, one comparison, one
// division, one easing call through the same function type, one blend.
void BM_FloatTweensFrame_Baseline(benchmark::State& state) {
    struct Tween {
        float from, to, duration, elapsed;
        EasingFunction easing;
        bool done;
    };
    std::vector<Tween> tweens;
    tweens.reserve(TweenCount);
    for (int i = 0; i < TweenCount; ++i) {
        tweens.push_back({static_cast<float>(i), static_cast<float>(i) + 100.0f, Duration, 0.0f,
                          Easings::QuadInOut, false});
    }
    std::vector<float> values(TweenCount);
    auto frame = [&] {
        // The frame's delta as the engine gives it: unknown to the compiler, but a value in a
        // register, not a stack slot the loop reloads after every call.
        float escaped = static_cast<float>(FrameDelta);
        benchmark::DoNotOptimize(escaped);
        const float delta = escaped;
        for (int i = 0; i < TweenCount; ++i) {
            Tween& t = tweens[i];
            if (t.done) {
                continue;
            }
            t.elapsed += delta;
            float progress = 1.0f;
            if (t.elapsed < t.duration) {
                progress = t.elapsed / t.duration;
            } else {
                t.done = true;
            }
            const float eased = t.easing(progress);
            values[i] = t.from + (t.to - t.from) * eased;
        }
        benchmark::DoNotOptimize(values.data());
    };
    for (int i = 0; i < WarmFrames; ++i) {
        frame();
    }
    for (auto _ : state) {
        frame();
    }
    if (!AllNormal(values)) {
        state.SkipWithError("a value went subnormal");
    }
    state.counters["items"] = TweenCount;
}

// What a frame costs the engine without any tween, for reading the figure above.
void BM_EmptyFrame(benchmark::State& state) {
    Platform::Runtime::ScopedLogCapture quiet;
    Platform::Runtime::Engine engine;
    for (auto _ : state) {
        engine.Step(FrameDelta);
    }
}

BENCHMARK(BM_FloatTweensFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FloatTweensFrame_Baseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EmptyFrame);

const bool registered = [] {
    RatioReporter::AddPair(
        {"10k float tweens, per tween", "BM_FloatTweensFrame", "BM_FloatTweensFrame_Baseline", 0});
    return true;
}();

} // namespace
