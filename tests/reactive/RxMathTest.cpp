/*
 * Checks the running derivative and integral over streams of samples. The time step comes from a
 * second stream of times or deltas, a fixed number, or the delta of the current engine frame.
 * Results are formed from pairs of neighbouring samples, so n samples give n - 1 results and a
 * single one gives none. The table runs on a virtual clock, the frame forms on a stepped engine,
 * and the remaining tests push samples by hand.
 */
#include "reactive/RxMath.h"

#include "ReactiveTestSupport.h"
#include "platform/engine/Frames.h"
#include "platform/rx/VirtualTimeScheduler.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

using Platform::Rx::Observable;
using Platform::Rx::Subject;
using ReactiveTest::Record;
using Tavrin::Base::Utils::RxUtils::RxMath;

// Samples published by a virtual clock: values[i] at time i * step.
struct Sampled {
    std::shared_ptr<Platform::Rx::VirtualTimeScheduler> clock =
        std::make_shared<Platform::Rx::VirtualTimeScheduler>();
    Subject<float> xs;
    Subject<float> ts;

    void Schedule(const std::vector<float>& values, const std::vector<float>& times, double step = 1.0) {
        for (std::size_t i = 0; i < values.size(); ++i) {
            // The value is copied into the action, but the subject is reached through this, so the
            // struct must stay in place until the clock has run.
            clock->Schedule(step * static_cast<double>(i), [this, v = values[i]] { xs.OnNext(v); });
        }
        for (std::size_t i = 0; i < times.size(); ++i) {
            clock->Schedule(step * static_cast<double>(i), [this, t = times[i]] { ts.OnNext(t); });
        }
    }
};

TEST(RxMath, TwoStreamAndFixedStepFormsOnAVirtualClock) {
    struct Case {
        const char* name;
        // Takes the struct as an argument because each case needs a stream built on the subjects
        // of its own run; without captures the lambdas fit a plain function pointer.
        Observable<float> (*make)(Sampled&);
        std::vector<float> xs, ts, expected;
    };
    // Derive on 0, 1, 4 at times 0, 1, 2 gives 1 / 1 and 3 / 1. The forms with deltas ignore the
    // first one, here 9, as no earlier sample exists. The integrals add up value differences times
    // steps: 0, 1, 4 at times 0, 1, 3 gives 1 * 1 = 1, then 1 + 3 * 2 = 7. A constant input
    // therefore gives zeros.
    const Case cases[] = {
        {"Derive", [](Sampled& s) { return RxMath::Derive(s.xs, s.ts); }, {0, 1, 4}, {0, 1, 2}, {1, 3}},
        {"DeriveWithDelta",
         [](Sampled& s) { return RxMath::DeriveWithDelta(s.xs, 0.5f); },
         {0, 1, 4},
         {},
         {2, 6}},
        {"DeriveWithDeltas",
         [](Sampled& s) { return RxMath::DeriveWithDeltas(s.xs, s.ts); },
         {0, 1, 4},
         {9, 0.5f, 0.25f},
         {2, 12}},
        {"Integrate", [](Sampled& s) { return RxMath::Integrate(s.xs, s.ts); }, {0, 1, 4}, {0, 1, 3}, {1, 7}},
        {"IntegrateWithDelta",
         [](Sampled& s) { return RxMath::IntegrateWithDelta(s.xs, 0.5f); },
         {2, 3, 5},
         {},
         {0.5f, 1.5f}},
        {"IntegrateWithDelta of a constant",
         [](Sampled& s) { return RxMath::IntegrateWithDelta(s.xs, 0.5f); },
         {3, 3, 3, 3},
         {},
         {0, 0, 0}},
        {"IntegrateWithDeltas",
         [](Sampled& s) { return RxMath::IntegrateWithDeltas(s.xs, s.ts); },
         {0, 1, 4},
         {9, 0.5f, 0.25f},
         {0.5f, 1.25f}},
        {"one sample", [](Sampled& s) { return RxMath::Derive(s.xs, s.ts); }, {5}, {1}, {}},
        {"one sample, fixed step",
         [](Sampled& s) { return RxMath::IntegrateWithDelta(s.xs, 1.0f); },
         {5},
         {},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sampled s;
        // Subscribes before the clock runs, since a Subject does not replay elements to late
        // subscribers.
        auto r = Record(c.make(s));
        s.Schedule(c.xs, c.ts);
        s.clock->RunAll();
        EXPECT_EQ(r->values, c.expected);
    }
}

TEST(RxMath, EqualTimesGiveInfinityOrNaNAsDivisionDoes) {
    Subject<float> xs, ts;
    auto r = Record(RxMath::Derive(xs, ts));
    // The value differences are 1 and 0 and both time steps are 0, so the results are 1 / 0 and 0
    // / 0. The values are held until the times arrive.
    for (float v : {0.0f, 1.0f, 1.0f}) {
        xs.OnNext(v);
    }
    for (float t : {2.0f, 2.0f, 2.0f}) {
        ts.OnNext(t);
    }
    ASSERT_EQ(r->values.size(), 2u);
    EXPECT_TRUE(std::isinf(r->values[0]));
    EXPECT_TRUE(std::isnan(r->values[1]));
}

TEST(RxMath, ZipWaitsForTheSlowerStreamAndEndsWithIt) {
    Subject<float> xs, ts;
    auto r = Record(RxMath::Derive(xs, ts));
    for (float t : {0.0f, 1.0f, 2.0f, 3.0f}) {
        ts.OnNext(t); // steps wait for value differences
    }
    EXPECT_TRUE(r->values.empty());
    xs.OnNext(0.0f);
    xs.OnNext(2.0f);
    // The first waiting step is used: (2 - 0) / 1 = 2. The next value, 8, takes the second one and
    // gives 6.
    EXPECT_EQ(r->values, (std::vector<float>{2.0f}));
    xs.OnNext(8.0f);
    EXPECT_EQ(r->values, (std::vector<float>{2.0f, 6.0f}));
    // One step is still waiting, but no further value can pair with it, so the result completes.
    xs.OnCompleted();
    EXPECT_EQ(r->completions, 1);

    Subject<float> xs2, ts2;
    auto failed = Record(RxMath::Integrate(xs2, ts2));
    // An error does not wait for a partner: it ends the result although no value was ever sent.
    ts2.OnError(std::make_exception_ptr(std::runtime_error("clock lost")));
    EXPECT_EQ(failed->errors, 1);
}

class RxMathFrames : public ReactiveTest::EngineFixture {};

TEST_F(RxMathFrames, FrameDeltaFormsReadTheDeltaOfTheFrameTheSampleArrivesIn) {
    // x = frame index squared, sampled once per frame.
    const auto xs = Platform::Runtime::Frames::EveryUpdate().Select(
        [](long long i) { return static_cast<float>(i * i); });
    auto rates = Record(RxMath::DeriveWithFrameDelta(xs));
    auto sums = Record(RxMath::IntegrateWithFrameDelta(xs));
    Step(0.5);  // x = 0
    Step(0.5);  // x = 1
    Step(0.25); // x = 4
    Step(1.0);  // x = 9
    // The differences 1, 3, 5 are divided by the deltas 0.5, 0.25, 1. The first frame's delta goes
    // unused because that sample has no predecessor.
    EXPECT_EQ(rates->values, (std::vector<float>{2.0f, 12.0f, 5.0f}));
    // The same differences times the deltas, summed: 0.5, then 0.5 + 0.75, then 1.25 + 5.
    EXPECT_EQ(sums->values, (std::vector<float>{0.5f, 1.25f, 6.25f}));

    // A paused clock has a zero delta: the rate is infinite.
    engine.Clock().SetPaused(true);
    Step(1.0);
    EXPECT_TRUE(std::isinf(rates->values.back()));
    // The paused frame still brings a sample, but 7 * 0 adds nothing to the sum.
    EXPECT_EQ(sums->values.back(), 6.25f);
}

} // namespace
