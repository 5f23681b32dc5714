/*
 * Times easing functions against the same arithmetic written in place, over 1,024 inputs from 0 to
 * 1. Both sides go through Run, so loop and input costs are equal and the ratio shows what calling
 * the Easings form adds. EASING_BENCH generates both cases of a pair and hands their names to
 * RatioReporter during static initialisation, before main starts the runs.
 */
#include "RatioReporter.h"
#include "reactive/Easings.h"

#include <array>
#include <benchmark/benchmark.h>
#include <cmath>

namespace {

using Tavrin::Base::Utils::RxTweener::Easings;

constexpr int Count = 1024;

// Built on the first call, which Run makes before its timed loop. Dividing by Count - 1 includes
// both ends: 0/1023 is 0 and 1023/1023 is 1.
const std::array<float, Count>& Inputs() {
    static const std::array<float, Count> inputs = [] {
        std::array<float, Count> a{};
        for (int i = 0; i < Count; ++i) {
            a[i] = static_cast<float>(i) / (Count - 1);
        }
        return a;
    }();
    return inputs;
}

// F is a distinct lambda type for each case, so the compiler can see through the call and inline
// it. One iteration covers all 1,024 inputs.
template <class F>
void Run(benchmark::State& state, F f) {
    const auto& in = Inputs();
    for (auto _ : state) {
        benchmark::DoNotOptimize(in.data());
        // One result per call kept opaque, so neither form is vectorised or folded away.
        for (float t : in) {
            float v = f(t);
            benchmark::DoNotOptimize(v);
        }
    }
    // The reporter divides by this counter, so its table shows time per easing call, not per pass.
    state.counters["items"] = Count;
}

// The inputs already lie in 0 to 1, so this changes no result here; it keeps its cost in the
// in-out baselines.
float Clamp(float t) {
    return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
}

// The inline forms: the same arithmetic, written where it is used.
template <class In, class Out>
float InOutInline(float t, In in, Out out) {
    // Each half is stretched to 0 to 1 and its result halved. With the quad forms, 0.25 gives 0.5
    // * in(0.5) = 0.125, and 0.75 gives 0.5 + 0.5 * out(0.5) = 0.875.
    if (t < 0.5f) {
        return 0.0f + 0.5f * in(Clamp(t / 0.5f));
    }
    return 0.5f + 0.5f * out(Clamp((t - 0.5f) / 0.5f));
}
float QuadInI(float t) {
    return t * t;
}
float QuadOutI(float t) {
    return -((t - 2.0f) * t);
}
float CubicInI(float t) {
    return t * t * t;
}
float CubicOutI(float t) {
    const float u = t - 1.0f;
    return 1.0f + u * (u * u);
}
float QuartInI(float t) {
    return t * t * t * t;
}
float QuartOutI(float t) {
    const float u = t - 1.0f;
    // The even power loses the sign of u, hence the negation: t = 0.5 gives -(0.0625 - 1) =
    // 0.9375.
    return -(u * (u * (u * u)) - 1.0f);
}
float QuintInI(float t) {
    return t * t * t * t * t;
}
float QuintOutI(float t) {
    const float u = t - 1.0f;
    return 1.0f + u * (u * (u * (u * u)));
}
float SineInI(float t) {
    return 1.0f - std::cos(t * 1.5707964f);
}
float SineOutI(float t) {
    return std::sin(t * 3.1415927f * 0.5f);
}
float ExpoInI(float t) {
    // Does not start at exactly 0: t = 0 gives 2^-10, about 0.001.
    return std::exp2((t - 1.0f) * 10.0f);
}
float ExpoOutI(float t) {
    return 1.0f - std::exp2(t * -10.0f);
}
float CircInI(float t) {
    return 1.0f - std::sqrt(1.0f - t * t);
}
float CircOutI(float t) {
    const float u = t - 1.0f;
    return std::sqrt(1.0f - u * u);
}

// InlineExpr is pasted into a lambda, so it must call its input t. The strings must spell the
// function names exactly, as the reporter finds the times by them.
#define EASING_BENCH(Name, InlineExpr)                                                                       \
    void BM_Easings_##Name(benchmark::State& state) {                                                        \
        Run(state, [](float t) { return Easings::Name(t); });                                                \
    }                                                                                                        \
    void BM_Easings_##Name##_Baseline(benchmark::State& state) {                                             \
        Run(state, [](float t) { return InlineExpr; });                                                      \
    }                                                                                                        \
    BENCHMARK(BM_Easings_##Name);                                                                            \
    BENCHMARK(BM_Easings_##Name##_Baseline);                                                                 \
    const bool registered_##Name = [] {                                                                      \
        RatioReporter::AddPair(                                                                              \
            {"Easings." #Name, "BM_Easings_" #Name, "BM_Easings_" #Name "_Baseline", 1.0});                  \
        return true;                                                                                         \
    }();

EASING_BENCH(Linear, t)
EASING_BENCH(QuadIn, QuadInI(t))
EASING_BENCH(QuadOut, QuadOutI(t))
EASING_BENCH(QuadInOut, InOutInline(t, QuadInI, QuadOutI))
EASING_BENCH(CubicIn, CubicInI(t))
EASING_BENCH(CubicOut, CubicOutI(t))
EASING_BENCH(CubicInOut, InOutInline(t, CubicInI, CubicOutI))
EASING_BENCH(QuartIn, QuartInI(t))
EASING_BENCH(QuartOut, QuartOutI(t))
EASING_BENCH(QuartInOut, InOutInline(t, QuartInI, QuartOutI))
EASING_BENCH(QuintIn, QuintInI(t))
EASING_BENCH(QuintOut, QuintOutI(t))
EASING_BENCH(QuintInOut, InOutInline(t, QuintInI, QuintOutI))
EASING_BENCH(SineIn, SineInI(t))
EASING_BENCH(SineOut, SineOutI(t))
EASING_BENCH(SineInOut, InOutInline(t, SineInI, SineOutI))
EASING_BENCH(ExpoIn, ExpoInI(t))
EASING_BENCH(ExpoOut, ExpoOutI(t))
EASING_BENCH(ExpoInOut, InOutInline(t, ExpoInI, ExpoOutI))
EASING_BENCH(CircIn, CircInI(t))
EASING_BENCH(CircOut, CircOutI(t))
EASING_BENCH(CircInOut, InOutInline(t, CircInI, CircOutI))

} // namespace
