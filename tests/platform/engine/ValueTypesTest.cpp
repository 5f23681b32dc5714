#include "platform/engine/Color.h"
#include "platform/engine/Quaternion.h"

#include <gtest/gtest.h>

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
        if (a.x < 90.0f) {
            ExpectNear(back, a);
        }
    }
}

TEST(Quaternion, RotationOrderIsZThenXThenY) {
    // 90 degrees about z takes x to y; then 90 about x takes y to z.
    ExpectNear(Quaternion::Euler(90, 0, 90) * Vector3{1, 0, 0}, {0, 0, 1});
    ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3{0, 0, 1}, {1, 0, 0});
    ExpectNear(Quaternion::AngleAxis(90, {0, 0, 1}) * Vector3{1, 0, 0}, {0, 1, 0});
}

TEST(Color, ArithmeticIsPerChannelWithoutClamping) {
    Color a{0.8f, 0.5f, 0.2f, 1.0f};
    Color b{0.4f, 0.75f, 0.1f, 0.5f};
    Color sum = a + b;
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
