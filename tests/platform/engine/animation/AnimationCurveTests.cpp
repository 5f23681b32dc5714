/*
 * Checks curves through their public calls: keys go in through constructors, the Linear, EaseInOut
 * and Constant factories or AddKey, and Evaluate reads the value at a time. A key is written as
 * time, value, incoming tangent, outgoing tangent, and omitted tangents are flat. Evaluation
 * relies on keys being sorted with unique times, so the last test covers how the key list is kept
 * in that form.
 */
#include "platform/engine/animation/AnimationCurve.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace Platform::Runtime;

TEST(AnimationCurve, PassesThroughEveryKeyAndHoldsOutsideThem) {
    const std::vector<AnimationCurve> curves = {
        AnimationCurve::Linear(0.0f, 2.0f, 4.0f, -2.0f),
        AnimationCurve::EaseInOut(1.0f, 0.0f, 3.0f, 10.0f),
        AnimationCurve({{0.0f, 1.0f, 5.0f, -3.0f}, {0.5f, -1.0f, 2.0f, 2.0f}, {2.0f, 4.0f, 0.5f, 9.0f}}),
    };
    for (const AnimationCurve& curve : curves) {
        for (const Keyframe& key : curve.Keys()) {
            // The third curve has steep, mismatched tangents on its keys, so an exact hit shows
            // that tangents shape the path between keys without moving the keys.
            EXPECT_FLOAT_EQ(curve.Evaluate(key.Time), key.Value) << "at " << key.Time;
        }
        const Keyframe& first = curve.Keys().front();
        const Keyframe& last = curve.Keys().back();
        EXPECT_FLOAT_EQ(curve.Evaluate(first.Time - 100.0f), first.Value);
        EXPECT_FLOAT_EQ(curve.Evaluate(last.Time + 100.0f), last.Value);
        EXPECT_FLOAT_EQ(curve.Evaluate(-std::numeric_limits<float>::infinity()), first.Value);
        EXPECT_FLOAT_EQ(curve.Evaluate(std::numeric_limits<float>::infinity()), last.Value);
        // NaN compares false with any bound, so it has to end up on a defined result, here the
        // first value.
        EXPECT_FLOAT_EQ(curve.Evaluate(std::nanf("")), first.Value);
    }
}

TEST(AnimationCurve, InterpolatesByCubicHermiteBetweenKeys) {
    struct Case {
        AnimationCurve Curve;
        float Time;
        float Expected;
    };
    // Worked case for EaseInOut at 1.5: s = (1.5 - 1) / (3 - 1) = 0.25, smoothstep gives 0.1875 -
    // 0.03125 = 0.15625, and a rise of 10 makes 1.5625.
    const std::vector<Case> cases = {
        {AnimationCurve::Linear(0.0f, 2.0f, 4.0f, -2.0f), 1.0f, 1.0f},
        {AnimationCurve::Linear(0.0f, 2.0f, 4.0f, -2.0f), 3.0f, -1.0f},
        // Flat tangents give smoothstep: 3s^2 - 2s^3.
        {AnimationCurve::EaseInOut(1.0f, 0.0f, 3.0f, 10.0f), 1.5f, 1.5625f},
        {AnimationCurve::EaseInOut(1.0f, 0.0f, 3.0f, 10.0f), 2.0f, 5.0f},
        // Tangents scale with the segment's length: dt = 2, s = 0.5:
        // 0.5*0 + 0.125*2*2 + 0.5*1 - 0.125*2*(-1) = 1.25
        {AnimationCurve({{0.0f, 0.0f, 0.0f, 2.0f}, {2.0f, 1.0f, -1.0f, 0.0f}}), 1.0f, 1.25f},
        // Second segment of three keys picks its own neighbours: s = 0.25 from (1, 3) to (3, 3), flat.
        {AnimationCurve({{0.0f, 0.0f}, {1.0f, 3.0f}, {3.0f, 3.0f}}), 1.5f, 3.0f},
        {AnimationCurve::Constant(0.0f, 1.0f, 7.0f), 0.3f, 7.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(c.Curve.Evaluate(c.Time), c.Expected, 1e-5f) << "at " << c.Time;
    }
}

TEST(AnimationCurve, InfiniteTangentMakesAStep) {
    const float inf = std::numeric_limits<float>::infinity();
    // The first key's outgoing tangent is infinite. Put into the Hermite sum it would give a
    // non-finite value, so the segment holds 1 until the next key's time is reached.
    const AnimationCurve step({{0.0f, 1.0f, 0.0f, inf}, {1.0f, 5.0f, 0.0f, 0.0f}});
    EXPECT_FLOAT_EQ(step.Evaluate(0.99f), 1.0f);
    EXPECT_FLOAT_EQ(step.Evaluate(1.0f), 5.0f);
}

TEST(AnimationCurve, KeepsKeysSortedAndUnique) {
    // Out-of-order input is sorted, the first of two keys at time 2 wins, and the NaN time is
    // dropped, which leaves two keys.
    AnimationCurve curve({{2.0f, 20.0f}, {0.0f, 0.0f}, {2.0f, 99.0f}, {std::nanf(""), 1.0f}});
    ASSERT_EQ(curve.Length(), 2u);
    EXPECT_EQ(curve[0].Time, 0.0f);
    EXPECT_EQ(curve[1].Value, 20.0f);
    // AddKey returns the index where the key landed, or -1 when it refuses a taken or non-finite
    // time.
    EXPECT_EQ(curve.AddKey(1.0f, 10.0f), 1);
    EXPECT_EQ(curve.AddKey(1.0f, 11.0f), -1);
    EXPECT_EQ(curve.AddKey(std::numeric_limits<float>::infinity(), 1.0f), -1);
    EXPECT_EQ(curve.AddKey(-1.0f, 1.0f), 0);
    curve.RemoveKey(0);
    // An index out of range is ignored, so the keys at 0, 1 and 2 remain.
    curve.RemoveKey(17);
    EXPECT_EQ(curve.Length(), 3u);
    EXPECT_FLOAT_EQ(curve.Evaluate(1.0f), 10.0f);

    EXPECT_FLOAT_EQ(AnimationCurve().Evaluate(3.0f), 0.0f);
    EXPECT_FLOAT_EQ(AnimationCurve({{5.0f, 4.0f}}).Evaluate(-3.0f), 4.0f);
    // Linear with equal start and end times has no segment to interpolate and yields the first
    // value, 4.
    EXPECT_FLOAT_EQ(AnimationCurve::Linear(1.0f, 4.0f, 1.0f, 8.0f).Evaluate(2.0f), 4.0f);
}
