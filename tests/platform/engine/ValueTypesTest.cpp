/*
 * Checks the plain value types on their own, without an engine: quaternions built from and turned
 * back into Euler angles, color arithmetic, and the narrowing of doubles. Results of trigonometry
 * are compared with a tolerance, while narrowing has to give exactly the expected value or
 * nothing.
 */
#include "platform/engine/CheckedNarrow.h"
#include "platform/engine/Color.h"
#include "platform/engine/Quaternion.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <optional>

using namespace Platform::Runtime;

namespace {
void ExpectNear(Vector3 a, Vector3 b, float tolerance = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}
} // namespace

TEST(Quaternion, EulerDegreesRoundTrip) {
    const Vector3 angles[] = {{0, 0, 0},    {30, 0, 0},      {0, 45, 0},  {0, 0, 60},
                              {10, 20, 30}, {350, 200, 100}, {80, 270, 5}};
    for (const auto& a : angles) {
        SCOPED_TRACE(testing::Message() << a.x << "," << a.y << "," << a.z);
        Quaternion q = Quaternion::Euler(a);
        Vector3 back = q.EulerAngles();
        // Same rotation, whatever the representation.
        EXPECT_LT(Quaternion::Angle(q, Quaternion::Euler(back)), 0.05f);
        // Of the listed angles only {350, 200, 100} fails this condition. Several angle triples
        // can describe one rotation, so for that entry only the rotation itself is compared,
        // through the angle between the two quaternions.
        if (a.x < 90.0f) {
            ExpectNear(back, a);
        }
    }
}

TEST(Quaternion, RotationOrderIsZThenXThenY) {
    // 90 degrees about z takes x to y; then 90 about x takes y to z.
    ExpectNear(Quaternion::Euler(90, 0, 90) * Vector3{1, 0, 0}, {0, 0, 1});
    // A quarter turn about y takes z to x, which fixes the direction of positive angles for that
    // axis.
    ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3{0, 0, 1}, {1, 0, 0});
    ExpectNear(Quaternion::AngleAxis(90, {0, 0, 1}) * Vector3{1, 0, 0}, {0, 1, 0});
}

TEST(Color, ArithmeticIsPerChannelWithoutClamping) {
    Color a{0.8f, 0.5f, 0.2f, 1.0f};
    Color b{0.4f, 0.75f, 0.1f, 0.5f};
    Color sum = a + b;
    // 0.8 + 0.4 gives 1.2, above the usual maximum of 1. The differences below go under 0 in the
    // same way, and alpha is treated like the other channels.
    EXPECT_FLOAT_EQ(sum.r, 1.2f);
    EXPECT_FLOAT_EQ(sum.a, 1.5f);
    Color diff = b - a;
    EXPECT_FLOAT_EQ(diff.r, -0.4f);
    EXPECT_FLOAT_EQ(diff.b, -0.1f);
    Color product = a * b;
    EXPECT_FLOAT_EQ(product.g, 0.375f);
    EXPECT_FLOAT_EQ(product.a, 0.5f);
    EXPECT_FLOAT_EQ((a * 2.0f).r, 1.6f);
    EXPECT_EQ(Color::Lerp(Color::Black(), Color::White(), 0.5f), (Color{0.5f, 0.5f, 0.5f, 1.0f}));
}

TEST(CheckedNarrow, KeepsFiniteValuesWithinRangeAndRefusesTheRest) {
    constexpr double floatMax = std::numeric_limits<float>::max();
    constexpr double inf = std::numeric_limits<double>::infinity();
    // Holds one expected result for each target type. An empty optional means that the value is
    // refused.
    struct Case {
        double value;
        std::optional<float> asFloat;
        std::optional<double> asDouble;
    };
    // The largest float, about 3.4e38, still passes, while 1e39 does not. A value too small for a
    // float, such as 1e-50, is accepted and becomes 0. Infinities and NaN are refused even for
    // double, which could hold them.
    const Case cases[] = {
        {0.5, 0.5f, 0.5},
        {-18.0, -18.0f, -18.0},
        {floatMax, std::numeric_limits<float>::max(), floatMax},
        {-floatMax, -std::numeric_limits<float>::max(), -floatMax},
        {1e39, std::nullopt, 1e39},
        {-1e39, std::nullopt, -1e39},
        {1e-50, 0.0f, 1e-50},
        {std::numeric_limits<double>::max(), std::nullopt, std::numeric_limits<double>::max()},
        {inf, std::nullopt, std::nullopt},
        {-inf, std::nullopt, std::nullopt},
        {std::nan(""), std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(CheckedNarrow<float>(c.value), c.asFloat);
        EXPECT_EQ(CheckedNarrow<double>(c.value), c.asDouble);
    }
    static_assert(CheckedNarrow<float>(2.5) == 2.5f, "usable in constant expressions");
}
