#include "platform/frontend/FramePacer.h"

#include <gtest/gtest.h>

namespace Platform::Frontend {
namespace {

using namespace std::chrono_literals;

// A fake clock: work takes `work` per frame, sleeping advances the clock exactly.
struct FakeTime {
    FramePacer::Clock::time_point current{};
    std::vector<FramePacer::Clock::duration> sleeps;

    FramePacer Pacer(double fps) {
        return FramePacer(
            fps, [this] { return current; },
            [this](FramePacer::Clock::duration d) {
                sleeps.push_back(d);
                current += d;
            });
    }
};

TEST(FramePacer, SleepsToTheDeadlineAndReportsRealDeltas) {
    FakeTime time;
    auto pacer = time.Pacer(50.0); // 20 ms frames
    EXPECT_NEAR(pacer.Pace(), 0.020, 1e-9);
    time.current += 5ms; // a quick frame waits for the rest of its period
    EXPECT_NEAR(pacer.Pace(), 0.020, 1e-6);
    ASSERT_EQ(time.sleeps.size(), 1u);
    EXPECT_EQ(time.sleeps[0], 15ms);
    time.current += 30ms; // a slow frame is reported as it was, with no sleep
    EXPECT_NEAR(pacer.Pace(), 0.030, 1e-6);
    EXPECT_EQ(time.sleeps.size(), 1u);
    time.current += 2s; // a stall is capped
    EXPECT_NEAR(pacer.Pace(), FramePacer::MaxDelta, 1e-9);
    // After the stall the pace restarts from now rather than rushing frames.
    time.current += 1ms;
    pacer.Pace();
    EXPECT_EQ(time.sleeps.back(), 19ms);
}

TEST(FramePacer, VsyncedFramesOnlyMeasureAndBadRatesFallBackTo60) {
    FakeTime time;
    auto pacer = time.Pacer(0.0);
    EXPECT_NEAR(pacer.Period(), 1.0 / 60.0, 1e-9);
    pacer.Pace(true);
    time.current += 4ms;
    EXPECT_NEAR(pacer.Pace(true), 0.004, 1e-9);
    EXPECT_TRUE(time.sleeps.empty());
}

} // namespace
} // namespace Platform::Frontend
