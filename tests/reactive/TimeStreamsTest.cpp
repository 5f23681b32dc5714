/*
 * Runs the time-based streams against an engine whose frames the test advances itself, so each
 * elapsed time is chosen and not measured. Record subscribes at once and collects values and
 * completions; Step then plays a number of frames of a given length. Scaling or pausing the
 * engine's clock changes what the streams see for the same frame length.
 */
#include "ReactiveTestSupport.h"
#include "reactive/ObservableEx.h"
#include "reactive/TimeFactory.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using Platform::Rx::Unit;
using ReactiveTest::Record;
using Tavrin::Base::Utils::RxTweener::TimeFactory;
using Tavrin::Base::Utils::RxTweener::TimePair;
using Tavrin::Base::Utils::RxUtils::ObservableEx;

class TimeStreamsTest : public ReactiveTest::EngineFixture {};

TEST_F(TimeStreamsTest, TimerReportsElapsedAgainstTotalAndNeverItsEndPoint) {
    auto r = Record(TimeFactory::Timer(2.0f));
    EXPECT_EQ(r->values, (std::vector<TimePair>{TimePair(0.0f, 2.0f)})); // at subscription
    // Three frames of 0.5 s reach 1.5 of 2 seconds. The fourth reaches the total and yields only
    // the completion, so a consumer that needs the end point must take it from there.
    Step(0.5, 3);
    EXPECT_EQ(r->values, (std::vector<TimePair>{TimePair(0.0f, 2.0f), TimePair(0.5f, 2.0f),
                                                TimePair(1.0f, 2.0f), TimePair(1.5f, 2.0f)}));
    EXPECT_EQ(r->completions, 0);
    Step(0.5);
    EXPECT_EQ(r->values.size(), 4u);
    EXPECT_EQ(r->completions, 1);
}

TEST_F(TimeStreamsTest, TimerOfZeroOrLessCompletesAtSubscription) {
    for (float total : {0.0f, -1.0f}) {
        SCOPED_TRACE(total);
        auto r = Record(TimeFactory::Timer(total));
        EXPECT_TRUE(r->values.empty());
        EXPECT_EQ(r->completions, 1);
    }
}

TEST_F(TimeStreamsTest, TimelinesCarryTheScaledDeltas) {
    auto deltas = Record(TimeFactory::Timeline());
    auto accumulated = Record(TimeFactory::AccumTimeline());
    Step(0.5);
    engine.Clock().SetTimeScale(2.0f);
    Step(0.25);
    engine.Clock().SetPaused(true);
    Step(1.0);
    // The frames contribute 0.5 * 1, 0.25 * 2 and, while paused, 0. The pairs below hold the delta
    // first and the running total second, unlike those of Timer, which hold elapsed and total
    // time.
    EXPECT_EQ(deltas->values, (std::vector<float>{0.5f, 0.5f, 0.0f}));
    EXPECT_EQ(accumulated->values,
              (std::vector<TimePair>{TimePair(0.5f, 0.5f), TimePair(0.5f, 1.0f), TimePair(0.0f, 1.0f)}));
    EXPECT_EQ(deltas->completions + accumulated->completions, 0);
}

TEST_F(TimeStreamsTest, OneShotTimerFiresOnTheFirstFrameAtOrAfterItsDueTime) {
    struct Case {
        float seconds;
        double delta;
        int firesOnFrame;
    };
    const Case cases[] = {
        {0.0f, 0.1, 1},       // never synchronously; the next frame
        {1.0f, 0.25, 4},      // due exactly at the end of frame 4
        {1.0f, 0.3, 4},       // 1.2 is the first frame past 1.0
        {1.0004f, 0.25, 4},   // rounded to 1000 ms
        {0.0005f, 0.0004, 3}, // 1 ms
        {-3.0f, 0.1, 1},      // past due: as soon as possible
    };
    // The cases share one engine, so its clock has already advanced when the later ones start;
    // each due time counts from its own subscription.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        auto r = Record(ObservableEx::Timer(c.seconds));
        EXPECT_TRUE(r->values.empty());
        for (int frame = 1; frame < c.firesOnFrame; ++frame) {
            Step(c.delta);
            ASSERT_TRUE(r->values.empty()) << "fired early, on frame " << frame;
        }
        Step(c.delta);
        EXPECT_EQ(r->values, (std::vector<Unit>{Unit{}}));
        EXPECT_EQ(r->completions, 1);
    }
}

TEST_F(TimeStreamsTest, OneShotTimerWaitsOnTheGameClockAndCanBeCancelled) {
    auto paused = Record(ObservableEx::Timer(0.5f));
    engine.Clock().SetPaused(true);
    Step(1.0, 3);
    EXPECT_TRUE(paused->values.empty());
    engine.Clock().SetPaused(false);
    Step(0.5);
    EXPECT_EQ(paused->values.size(), 1u);

    auto cancelled = Record(ObservableEx::Timer(0.5f));
    // Disposal ends the wait silently: neither the value nor a completion follows.
    cancelled->subscription.Dispose();
    Step(1.0);
    EXPECT_TRUE(cancelled->values.empty());
    EXPECT_EQ(cancelled->completions, 0);

    // Cold: each subscription waits from its own start.
    const auto timer = ObservableEx::Timer(1.0f);
    auto first = Record(timer);
    Step(0.5);
    auto second = Record(timer);
    // At 1.0 s the first subscription is due, while the second, begun at 0.5 s, has waited only
    // half its time and fires at 1.5 s.
    Step(0.5);
    EXPECT_EQ(first->values.size(), 1u);
    EXPECT_TRUE(second->values.empty());
    Step(0.5);
    EXPECT_EQ(second->values.size(), 1u);
}

} // namespace
