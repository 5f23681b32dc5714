/*
 * Builds rotations from an axis or Euler angles, reads the angles back and rotates vectors. Euler
 * and EulerAngles must agree on the order y * x * z, because the matrix formulas of the second
 * assume it. A zero-length axis or quaternion gives the identity instead of a division by zero.
 */
#include "platform/engine/Quaternion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Platform::Runtime {

namespace {
constexpr float DegToRad = std::numbers::pi_v<float> / 180.0f;
constexpr float RadToDeg = 180.0f / std::numbers::pi_v<float>;

float NormalizeDegrees(float angle) {
    float a = std::fmod(angle, 360.0f);
    // fmod keeps the sign: -90 stays -90 and becomes 270 here, while 450 has already become 90.
    if (a < 0.0f) {
        a += 360.0f;
    }
    // fmod of a value just below 0 can round up to exactly 360.
    return a >= 360.0f ? 0.0f : a;
}
} // namespace

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
    float length = axis.Magnitude();
    if (length == 0.0f) {
        return Identity();
    }
    Vector3 n = axis / length;
    // Quaternions hold half the angle: 90 degrees about y gives about (0, 0.707, 0, 0.707).
    float half = degrees * DegToRad * 0.5f;
    float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quaternion Quaternion::Euler(Vector3 degrees) {
    // Rotation about z first, then x, then y: q = qy * qx * qz.
    Quaternion qx = AngleAxis(degrees.x, {1, 0, 0});
    Quaternion qy = AngleAxis(degrees.y, {0, 1, 0});
    Quaternion qz = AngleAxis(degrees.z, {0, 0, 1});
    return qy * qx * qz;
}

Vector3 Quaternion::EulerAngles() const {
    Quaternion q = Normalized();
    // Rotation matrix entries of q (row-major m[row][col]).
    float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    float m01 = 2 * (xy - wz), m02 = 2 * (xz + wy);
    float m10 = 2 * (xy + wz), m11 = 1 - 2 * (xx + zz), m12 = 2 * (yz - wx);
    float m20 = 2 * (xz - wy), m22 = 1 - 2 * (xx + yy);
    float m00 = 1 - 2 * (yy + zz);
    // For R = Ry * Rx * Rz: m12 = -sin(x).
    float sx = std::clamp(-m12, -1.0f, 1.0f);
    float x = std::asin(sx);
    float y;
    float z;
    // All four entries used here carry a factor cos(x), which nears zero at 90 degrees and leaves
    // atan2 with rounding noise. The limit lies at about 89.2 degrees.
    if (std::fabs(sx) < 0.9999f) {
        y = std::atan2(m02, m22);
        z = std::atan2(m10, m11);
    } else {
        // Gimbal lock: fold the whole yaw into y.
        y = std::atan2(-m20, m00);
        z = 0.0f;
        (void)m01;
    }
    return {NormalizeDegrees(x * RadToDeg), NormalizeDegrees(y * RadToDeg), NormalizeDegrees(z * RadToDeg)};
}

Quaternion Quaternion::Normalized() const {
    float length = std::sqrt(x * x + y * y + z * z + w * w);
    if (length == 0.0f) {
        return Identity();
    }
    return {x / length, y / length, z / length, w / length};
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
    // q and -q are the same rotation, hence the absolute value.
    float d = std::fabs(Dot(a.Normalized(), b.Normalized()));
    // Rounding can push d above 1, where acos gives NaN.
    return 2.0f * std::acos(std::min(d, 1.0f)) * RadToDeg;
}

// Equals q * v * q.Inverse() for a unit q; the length is not corrected here.
Vector3 operator*(Quaternion q, Vector3 v) {
    Vector3 u{q.x, q.y, q.z};
    Vector3 t = Vector3::Cross(u, v) * 2.0f;
    return v + t * q.w + Vector3::Cross(u, t);
}

} // namespace Platform::Runtime
