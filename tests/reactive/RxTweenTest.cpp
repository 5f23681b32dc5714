/*
 * Checks tweens that run on the engine's frames: each step adds the scaled delta to the elapsed
 * time, eases elapsed / duration and emits one blended value. The frame that reaches the duration
 * emits the blend at exactly 1 and completes the stream. Each subscription keeps its own elapsed
 * time, starting when it subscribes. The tests step an engine by hand and also cover pausing,
 * disposal from a handler or another thread, throwing callbacks, and a missing engine or easing.
 */
#include "reactive/RxTween.h"

#include "ReactiveTestSupport.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using Platform::Runtime::Color;
using Platform::Runtime::Vector3;
using ReactiveTest::Record;
using Tavrin::Base::Utils::RxTweener::Easings;
using Tavrin::Base::Utils::RxTweener::RxTween;

class RxTweenTest : public ReactiveTest::EngineFixture {};

TEST_F(RxTweenTest, CountdownFallsLinearlyAndEndsAtExactlyZero) {
    auto r = Record(RxTween::Make(1.0f, 0.0f, 18.0f, Easings::Linear));
    EXPECT_TRUE(r->values.empty()); // nothing at subscription
    std::vector<float> expected;
    float elapsed = 0.0f;
    // Eleven frames of 1.5 reach 16.5, so none of them ends the tween; the twelfth after the loop
    // reaches 18.
    for (int frame = 0; frame < 11; ++frame) {
        Step(1.5);
        elapsed += 1.5f;
        // Written in the same form as the blend and with float steps that add up exactly, which
        // allows an exact comparison of the values.
        expected.push_back(1.0f + (0.0f - 1.0f) * (elapsed / 18.0f));
        ASSERT_EQ(r->values, expected);
        ASSERT_EQ(r->completions, 0);
    }
    Step(1.5); // elapsed 18 exactly: the final element, not an intermediate one
    ASSERT_EQ(r->values.size(), 12u);
    EXPECT_EQ(r->values.back(), 0.0f);
    EXPECT_EQ(r->completions, 1);
    // A further frame must add nothing after completion.
    Step(1.5);
    EXPECT_EQ(r->values.size(), 12u);
    EXPECT_EQ(r->errors, 0);
}

TEST_F(RxTweenTest, EasingSeesElapsedOverDurationThenExactlyOne) {
    std::vector<float> progress;
    auto r = Record(RxTween::Make(0.0f, 10.0f, 1.0f, [&progress](float p) {
        progress.push_back(p);
        return p * p;
    }));
    Step(0.3, 4); // 0.3, 0.6, 0.90000004, 1.2 -> final
    ASSERT_EQ(progress.size(), 4u);
    // Sums of 0.3 are not exact in float, so these two allow a small rounding error, while the
    // final progress must be 1 to the bit.
    EXPECT_FLOAT_EQ(progress[0], 0.3f);
    EXPECT_FLOAT_EQ(progress[2], 0.9f);
    EXPECT_EQ(progress[3], 1.0f); // never above 1
    EXPECT_EQ(r->values.back(), 10.0f);
    EXPECT_EQ(r->completions, 1);
}

struct OneFrameCase {
    const char* name;
    float duration;
    double firstDelta;
};

TEST_F(RxTweenTest, TweensThatEndOnTheirFirstFrameEmitOnlyTheFinalBlend) {
    // The rows with equal numbers show that reaching the duration is enough to finish; it need not
    // be passed. With a duration of 0 even a frame without time ends the tween.
    const OneFrameCase cases[] = {
        {"first delta past the duration", 0.5f, 0.75},
        {"first delta equal to the duration", 0.25f, 0.25},
        {"negative duration", -1.0f, 0.1},
        {"zero duration", 0.0f, 0.016},
        {"zero duration on a zero delta", 0.0f, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = Record(RxTween::Make(2.0f, 6.0f, c.duration, Easings::QuadOut));
        EXPECT_TRUE(r->values.empty());
        Step(c.firstDelta);
        ASSERT_EQ(r->values.size(), 1u);
        EXPECT_FALSE(std::isnan(r->values[0])); // 0 / 0 would give NaN
        // QuadOut(1) = 1, so the final blend is 2 + 4 * 1 = 6.
        EXPECT_EQ(r->values[0], 6.0f);
        EXPECT_EQ(r->completions, 1);
        // The finished tween must stay silent, which also keeps it out of the next case on this
        // shared engine.
        Step(0.1);
        EXPECT_EQ(r->values.size(), 1u);
    }
}

TEST_F(RxTweenTest, PausedClockHoldsTheValueUntilTimeRunsAgain) {
    auto r = Record(RxTween::Make(0.0f, 1.0f, 1.0f, Easings::Linear));
    Step(0.25);
    engine.Clock().SetPaused(true);
    Step(0.25, 5);
    // One value from the running frame and five repeats: a paused frame has a zero delta but still
    // emits.
    EXPECT_EQ(r->values, std::vector<float>(6, 0.25f));
    EXPECT_EQ(r->completions, 0);
    engine.Clock().SetPaused(false);
    Step(0.25, 3);
    EXPECT_EQ(r->values.back(), 1.0f);
    EXPECT_EQ(r->completions, 1);
    // The six values so far plus 0.5, 0.75 and 1 after the pause, so the paused frames cost no
    // progress.
    EXPECT_EQ(r->values.size(), 9u);
}

TEST_F(RxTweenTest, TimeScaleStretchesTheTween) {
    engine.Clock().SetTimeScale(0.5f);
    auto r = Record(RxTween::Make(0.0f, 1.0f, 1.0f, Easings::Linear));
    // Each step counts for 0.5 * 0.5 = 0.25 of tween time, so three steps leave it at 0.75 and
    // unfinished.
    Step(0.5, 3);
    EXPECT_EQ(r->values, (std::vector<float>{0.25f, 0.5f, 0.75f}));
    EXPECT_EQ(r->completions, 0);
}

TEST_F(RxTweenTest, EachSubscriptionRunsItsOwnTweenFromItsOwnStart) {
    const auto tween = RxTween::Make(0.0f, 100.0f, 1.0f, Easings::Linear);
    auto first = Record(tween);
    Step(0.25, 2);
    // Subscribing again to the same stream starts a new run: after the next frame the first stands
    // at 0.75 of its time, the second at 0.25.
    auto second = Record(tween);
    Step(0.25);
    EXPECT_EQ(first->values, (std::vector<float>{25.0f, 50.0f, 75.0f}));
    EXPECT_EQ(second->values, (std::vector<float>{25.0f}));
    Step(0.25);
    EXPECT_EQ(first->completions, 1);
    EXPECT_EQ(second->completions, 0);
    // The second needs four frames of its own and ends two frames after the first.
    Step(0.25, 2);
    EXPECT_EQ(second->values, (std::vector<float>{25.0f, 50.0f, 75.0f, 100.0f}));
    EXPECT_EQ(second->completions, 1);
}

TEST_F(RxTweenTest, DisposalStopsThePerFrameWork) {
    int easingCalls = 0;
    auto r = Record(RxTween::Make(0.0f, 1.0f, 1.0f, [&easingCalls](float p) {
        ++easingCalls;
        return p;
    }));
    Step(0.25);
    r->subscription.Dispose();
    Step(0.25, 10);
    // The single call is from the frame before the disposal; ten more frames do not reach the
    // easing. Disposal is not an ending, so completions stays 0.
    EXPECT_EQ(easingCalls, 1);
    EXPECT_EQ(r->values.size(), 1u);
    EXPECT_EQ(r->completions, 0);
}

TEST_F(RxTweenTest, ThrowingEasingFailsTheTweenOnceAndStopsItsFrames) {
    int easingCalls = 0;
    auto r = Record(RxTween::Make(0.0f, 1.0f, 1.0f, [&easingCalls](float p) {
        // Fails in the second of five frames. The count stays at 2 because the error ends the
        // tween, and that frame delivers no value.
        if (++easingCalls == 2) {
            throw std::runtime_error("bad curve");
        }
        return p;
    }));
    Step(0.25, 5);
    EXPECT_EQ(easingCalls, 2);
    EXPECT_EQ(r->values, (std::vector<float>{0.25f}));
    EXPECT_EQ(r->errors, 1);
    EXPECT_EQ(r->completions, 0);
}

TEST_F(RxTweenTest, FinalElementIsDeliveredOnceEvenWhenItsHandlerThrows) {
    std::vector<float> seen;
    auto subscription = RxTween::Make(0.0f, 1.0f, 0.5f, Easings::Linear).Subscribe([&seen](float v) {
        seen.push_back(v);
        // Matches just the final element, which is due in the second of the six frames below.
        if (v == 1.0f) {
            throw std::runtime_error("handler failed");
        }
    });
    Step(0.25, 6); // the throw is logged by the frame and the frame goes on
    subscription.Dispose();
    // A second 1.0 would mean the tween was still active after its final element had been handed
    // to the throwing handler.
    EXPECT_EQ(seen, (std::vector<float>{0.5f, 1.0f}));
}

TEST_F(RxTweenTest, DisposingDuringDeliveryStopsTweensAtOnceAndOthersKeepTheirOrder) {
    std::vector<std::string> events;
    // Sized in advance because the handler of "a" reaches into it by index. Nothing is delivered
    // while subscribing, so all four places are filled before that handler runs.
    std::vector<Platform::Rx::Disposable> subscriptions(4);
    auto follow = [&](const char* name, float duration, std::function<void()> onValue = {}) {
        return RxTween::Make(0.0f, 1.0f, duration, Easings::Linear)
            .Subscribe(
                [&events, name, onValue](float v) {
                    // to_string writes six decimals; the first four characters turn 0.500000 into
                    // 0.50.
                    events.push_back(std::string(name) + "=" + std::to_string(v).substr(0, 4));
                    if (onValue) {
                        onValue();
                    }
                },
                [&events, name] { events.push_back(std::string(name) + " done"); });
    };
    // "a" disposes itself and the later "c" while its own element is delivered.
    subscriptions[0] = follow("a", 1.0f, [&] {
        subscriptions[0].Dispose();
        subscriptions[2].Dispose();
    });
    subscriptions[1] = follow("b", 0.5f);
    subscriptions[2] = follow("c", 0.5f);
    subscriptions[3] = follow("d", 0.5f);
    Step(0.5, 2);
    // "c" would have ended in this same frame, yet it shows neither a value nor an ending, since
    // "a" disposed it before its turn. "b" and "d" keep the order in which they subscribed. The
    // second step adds nothing, as no tween is left.
    EXPECT_EQ(events, (std::vector<std::string>{"a=0.50", "b=1.00", "b done", "d=1.00", "d done"}));
}

TEST_F(RxTweenTest, DisposingFromAnotherThreadStopsDeliveryAndLeavesTheFramesRunning) {
    auto r = Record(RxTween::Make(0.0f, 1.0f, 10.0f, Easings::Linear));
    auto later = Record(RxTween::Make(0.0f, 1.0f, 10.0f, Easings::Linear));
    Step(1.0);
    // The join makes sure the disposal has returned before the next frame starts.
    std::thread([&] { r->subscription.Dispose(); }).join();
    Step(1.0, 3); // the removal itself reaches the engine as posted work
    // Just the value from before the disposal, 1 / 10. It must hold even for the first step
    // afterwards, while the other tween goes on to four values.
    EXPECT_EQ(r->values, (std::vector<float>{0.1f}));
    EXPECT_EQ(later->values.size(), 4u);
    EXPECT_EQ(r->errors + r->completions, 0);
}

// A plain TEST without the fixture, so no engine is created for the tween to run on. The failure
// comes through the stream's error handler, not as an exception from Subscribe.
TEST(RxTweenWithoutEngine, FailsTheSubscriptionInsteadOfRunning) {
    auto r = ReactiveTest::Record(RxTween::Make(0.0f, 1.0f, 1.0f, Easings::Linear));
    EXPECT_EQ(r->errors, 1);
    EXPECT_TRUE(r->values.empty());
    // Without an error handler the failure ends the stream quietly, as for any created stream.
    EXPECT_NO_THROW(RxTween::Make(0.0f, 1.0f, 1.0f, Easings::Linear).Subscribe([](float) {}));
}

TEST_F(RxTweenTest, MissingEasingIsRefusedAtTheCall) {
    // Make itself throws, before there is a subscription that could carry the error. An empty
    // brace and nullptr both turn into an empty function.
    EXPECT_THROW(RxTween::Make(0.0f, 1.0f, 1.0f, {}), std::invalid_argument);
    EXPECT_THROW(RxTween::Make(Vector3(), Vector3(), 1.0f, nullptr), std::invalid_argument);
    EXPECT_THROW(RxTween::Make(Color(), Color(), 1.0f, {}), std::invalid_argument);
}

TEST_F(RxTweenTest, VectorsAndColoursBlendPerComponentWithoutClamping) {
    auto v = Record(RxTween::Make(Vector3(0, 1, 2), Vector3(4, 1, -2), 1.0f, Easings::Linear));
    // An overshooting easing drives colour channels beyond 0..1.
    auto c = Record(RxTween::Make(Color(0.8f, 0.2f, 0.2f, 1.0f), Color(0.2f, 0.5f, 0.8f, 1.0f), 1.0f,
                                  [](float p) { return 2.0f * p; }));
    // Two half-second frames: the vector is at progress 0.5 and 1, while the colour's easing
    // doubles these to 1 and 2.
    Step(0.5, 2);
    ASSERT_EQ(v->values.size(), 2u);
    EXPECT_EQ(v->values[0], Vector3(2, 1, 0));
    EXPECT_EQ(v->values[1], Vector3(4, 1, -2));
    EXPECT_EQ(v->completions, 1);

    ASSERT_EQ(c->values.size(), 2u);
    const Color from(0.8f, 0.2f, 0.2f, 1.0f);
    const Color to(0.2f, 0.5f, 0.8f, 1.0f);
    const Color last = c->values[1];
    // Red ends at 0.8 - 0.6 * 2 = -0.4 and blue at 0.2 + 0.6 * 2 = 1.4. The final element is thus
    // the eased value at progress 1, not simply the target colour.
    EXPECT_EQ(last, from + (to - from) * 2.0f);
    EXPECT_LT(last.r, 0.0f);
    EXPECT_GT(last.b, 1.0f);
    EXPECT_EQ(c->values[0], from + (to - from) * 1.0f); // progress 0.5 eased to 1
    // The colour already stood at its target after the first frame, but the tween ends by elapsed
    // time and not by the value reached.
    EXPECT_EQ(c->completions, 1);
}

} // namespace
