/*
 * Checks the easing functions by value, from the single curves up to the blends built on them. A
 * table gives each curve's result at five points, and further tests cover progress outside 0..1,
 * NaN and empty functions. Single curves take their input as it is, whereas the InOut forms and
 * the FromTo and FromDist blends clamp progress first. A recording curve shows what progress a
 * blend passes on and how often it calls the curve.
 */
#include "reactive/Easings.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Tavrin::Base::Utils::RxTweener::EasingFunction;
using Tavrin::Base::Utils::RxTweener::Easings;

// One row of the table: a curve as a plain function pointer and its expected results at progress
// 0, 0.25, 0.5, 0.75 and 1.
struct CurveCase {
    std::string name;
    float (*curve)(float);
    bool exact; // polynomial curves are exact in single precision
    float at0, at25, at50, at75, at1;
};

const std::vector<CurveCase>& Curves() {
    // Built on first use and shared by the tests that loop over it. QuadOut at 0.25, for example,
    // is 1 - 0.75 * 0.75 = 0.4375. The Expo rows do not meet 0 and 1 at both ends: ExpoIn starts
    // at 2^-10 = 0.0009765625 and ExpoOut ends that much below 1.
    static const std::vector<CurveCase> cases = {
        {"Linear", Easings::Linear, true, 0, 0.25f, 0.5f, 0.75f, 1},
        {"QuadIn", Easings::QuadIn, true, 0, 0.0625f, 0.25f, 0.5625f, 1},
        {"QuadOut", Easings::QuadOut, true, 0, 0.4375f, 0.75f, 0.9375f, 1},
        {"QuadInOut", Easings::QuadInOut, true, 0, 0.125f, 0.5f, 0.875f, 1},
        {"CubicIn", Easings::CubicIn, true, 0, 0.015625f, 0.125f, 0.421875f, 1},
        {"CubicOut", Easings::CubicOut, true, 0, 0.578125f, 0.875f, 0.984375f, 1},
        {"CubicInOut", Easings::CubicInOut, true, 0, 0.0625f, 0.5f, 0.9375f, 1},
        {"QuartIn", Easings::QuartIn, true, 0, 0.00390625f, 0.0625f, 0.31640625f, 1},
        {"QuartOut", Easings::QuartOut, true, 0, 0.68359375f, 0.9375f, 0.99609375f, 1},
        {"QuartInOut", Easings::QuartInOut, true, 0, 0.03125f, 0.5f, 0.96875f, 1},
        {"QuintIn", Easings::QuintIn, true, 0, 0.0009765625f, 0.03125f, 0.2373046875f, 1},
        {"QuintOut", Easings::QuintOut, true, 0, 0.7626953125f, 0.96875f, 0.9990234375f, 1},
        {"QuintInOut", Easings::QuintInOut, true, 0, 0.015625f, 0.5f, 0.984375f, 1},
        {"SineIn", Easings::SineIn, false, 0, 0.0761205f, 0.292893f, 0.617317f, 1},
        {"SineOut", Easings::SineOut, false, 0, 0.382683f, 0.707107f, 0.923880f, 1},
        {"SineInOut", Easings::SineInOut, false, 0, 0.146447f, 0.5f, 0.853553f, 1},
        {"ExpoIn", Easings::ExpoIn, false, 0.0009765625f, 0.00552427f, 0.03125f, 0.176777f, 1},
        {"ExpoOut", Easings::ExpoOut, false, 0, 0.823223f, 0.96875f, 0.994476f, 0.9990234375f},
        {"ExpoInOut", Easings::ExpoInOut, false, 0.00048828125f, 0.015625f, 0.5f, 0.984375f, 0.99951171875f},
        {"CircIn", Easings::CircIn, false, 0, 0.0317541f, 0.133975f, 0.338562f, 1},
        {"CircOut", Easings::CircOut, false, 0, 0.661438f, 0.866025f, 0.968246f, 1},
        {"CircInOut", Easings::CircInOut, false, 0, 0.0669873f, 0.5f, 0.933013f, 1},
    };
    return cases;
}

TEST(Easings, EveryCurveAtStartQuartersAndEnd) {
    // Catches a row lost in an edit, which the loop alone would not notice.
    ASSERT_EQ(Curves().size(), 22u);
    for (const auto& c : Curves()) {
        SCOPED_TRACE(c.name);
        const float ts[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
        const float expected[] = {c.at0, c.at25, c.at50, c.at75, c.at1};
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(ts[i]);
            const float got = c.curve(ts[i]);
            // Exact at the ends and for the polynomials; six significant digits otherwise.
            if (c.exact || i == 0 || i == 4) {
                EXPECT_EQ(got, expected[i]);
            } else {
                // Half a unit of the sixth significant digit, plus the float rounding of 1 - x.
                const double unit = std::pow(10.0, std::floor(std::log10(std::fabs(expected[i]))) - 5);
                EXPECT_NEAR(got, expected[i], 0.5 * unit + 1e-7);
            }
        }
    }
}

TEST(Easings, SingleCurvesDoNotClamp) {
    EXPECT_EQ(Easings::QuadIn(-1.0f), 1.0f);
    // ExpoIn is 2^(10 * (t - 1)), so progress 2 gives 2^10.
    EXPECT_EQ(Easings::ExpoIn(2.0f), 1024.0f);
    EXPECT_EQ(Easings::Linear(1.5f), 1.5f);
    // The square root gets 1 - 1.5 * 1.5 = -1.25, hence NaN. CircOut below fails the same way with
    // 1 - (-2) * (-2) = -3.
    EXPECT_TRUE(std::isnan(Easings::CircIn(1.5f)));
    EXPECT_TRUE(std::isnan(Easings::CircOut(-1.0f)));
}

TEST(Easings, InOutCurvesTakeTheSecondPieceAtTheBreakAndClampOutside) {
    for (const auto& c : Curves()) {
        // The length is tested first because size() - 5 would wrap around for a shorter name and
        // make substr throw.
        if (c.name.size() < 5 || c.name.substr(c.name.size() - 5) != "InOut") {
            continue;
        }
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.curve(0.5f), 0.5f);
        // Clamping means the curve's own end value, not 0: for ExpoInOut that is 0.00048828125.
        EXPECT_EQ(c.curve(-3.0f), c.at0);
        EXPECT_EQ(c.curve(7.0f), c.at1);
    }
    EXPECT_EQ(Easings::InOut(-1.0f, Easings::QuadIn, Easings::QuadOut), 0.0f);
    EXPECT_EQ(Easings::InOut(2.0f, Easings::QuadIn, Easings::QuadOut), 1.0f);
    // A break point off the middle maps each piece onto its own range.
    EXPECT_EQ(Easings::InOut(0.25f, 0.75f, 0.125f, Easings::Linear, Easings::Linear), 0.375f);
    // (0.625 - 0.25) / 0.75 = 0.5 of the second piece, which covers 0.75 to 1: 0.75 + 0.25 * 0.5 =
    // 0.875.
    EXPECT_EQ(Easings::InOut(0.25f, 0.75f, 0.625f, Easings::Linear, Easings::Linear), 0.875f);
    // NaN must survive the clamp rather than turn into one of the ends.
    EXPECT_TRUE(std::isnan(Easings::InOut(std::nanf(""), Easings::Linear, Easings::Linear)));
}

TEST(Easings, BlendsClampProgressButNotTheCurve) {
    EXPECT_EQ(Easings::FromTo(2.0f, 6.0f, -1.0f, Easings::Linear), 2.0f);
    EXPECT_EQ(Easings::FromTo(2.0f, 6.0f, 2.0f, Easings::Linear), 6.0f);
    EXPECT_EQ(Easings::FromTo(2.0f, 6.0f, 0.25f, Easings::QuadIn), 2.25f);
    // Progress 0 does not guarantee the start value: ExpoIn is slightly above 0 there, and the
    // blend keeps that offset.
    EXPECT_EQ(Easings::FromTo(2.0f, 6.0f, 0.0f, Easings::ExpoIn), 2.0f + 4.0f * 0.0009765625f);
    // FromDist takes a distance where FromTo takes an end: 2 + 4 * 0.75 = 5, not a blend towards
    // 4.
    EXPECT_EQ(Easings::FromDist(2.0f, 4.0f, 0.5f, Easings::QuadOut), 5.0f);
    EXPECT_EQ(Easings::FromDist(2.0f, 4.0f, 9.0f, Easings::Linear), 6.0f);
    // An overshooting curve is used as is.
    EXPECT_EQ(Easings::FromTo(0.0f, 1.0f, 1.0f, [](float t) { return 2.0f * t; }), 2.0f);
    EXPECT_TRUE(std::isnan(Easings::FromTo(0.0f, 1.0f, std::nanf(""), Easings::Linear)));
}

TEST(Easings, VectorAndQuaternionBlendPerComponentWithOneCallEach) {
    using Platform::Runtime::Quaternion;
    using Platform::Runtime::Vector3;
    std::vector<float> seen;
    // Notes each progress it is given, so the tests can see both the number of calls and whether
    // the clamp came before the curve.
    const auto recording = [&seen](float t) {
        seen.push_back(t);
        return Easings::QuadIn(t);
    };
    // QuadIn(0.5) = 0.25, so x = 0 + 4 * 0.25 = 1 and z = -4 + 8 * 0.25 = -2. The y component has
    // no distance to cover but still costs a call.
    EXPECT_EQ(Easings::FromTo(Vector3(0, 2, -4), Vector3(4, 2, 4), 0.5f, recording), Vector3(1, 2, -2));
    EXPECT_EQ(seen, (std::vector<float>{0.5f, 0.5f, 0.5f}));
    seen.clear();
    EXPECT_EQ(Easings::FromDist(Vector3(1, 1, 1), Vector3(8, -8, 0), 3.0f, recording), Vector3(9, -7, 1));
    EXPECT_EQ(seen, (std::vector<float>{1.0f, 1.0f, 1.0f}));
    seen.clear();
    // Not of unit length, returned as is.
    EXPECT_EQ(Easings::FromTo(Quaternion(0, 0, 0, 1), Quaternion(0, 0, 1, 0), 0.5f, Easings::Linear),
              Quaternion(0, 0, 0.5f, 0.5f));
    // Progress -2 is clamped to 0 before the curve sees it, so the start comes back unchanged
    // after four calls.
    EXPECT_EQ(Easings::FromDist(Quaternion(1, 2, 3, 4), Quaternion(4, 4, 4, 4), -2.0f, recording),
              Quaternion(1, 2, 3, 4));
    EXPECT_EQ(seen, (std::vector<float>{0.0f, 0.0f, 0.0f, 0.0f}));
    seen.clear();
    Easings::FromTo(Quaternion(), Quaternion(1, 1, 1, 1), 0.25f, recording);
    EXPECT_EQ(seen.size(), 4u);
}

TEST(Easings, EmptyEasingFunctionIsReportedNotCalled) {
    const EasingFunction none;
    // This is the exception std::function itself throws when it is called empty.
    EXPECT_THROW(Easings::FromTo(0.0f, 1.0f, 0.5f, none), std::bad_function_call);
    const EasingFunction wrapped = Easings::CubicIn;
    // 0.5 cubed is 0.125, so 1 + 8 * 0.125 = 2.
    EXPECT_EQ(Easings::FromDist(1.0f, 8.0f, 0.5f, wrapped), 2.0f);
}

} // namespace
