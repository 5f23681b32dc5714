/*
 * Provides easing curves and the blends that apply them to floats, vectors and quaternions. A
 * blend clamps the progress, passes it through the easing and scales a distance by the result,
 * which is added to the start. The vector and quaternion forms repeat the float form per
 * component, and the InOut curves join two curves through the same float blend. There is no shared
 * state, so calls are independent of each other.
 */
#pragma once

#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector3.h"

#include <cmath>
#include <functional>
#include <utility>

namespace Tavrin::Base::Utils::RxTweener {

// Maps a progress value (nominally 0..1) to an eased progress value.
using EasingFunction = std::function<float(float)>;

// Easing curves and the blends that apply them. Everything is single precision and evaluated in
// the written order, so results are identical on every platform that has IEEE floats.
// The blends take any callable; an empty EasingFunction throws std::bad_function_call.
class Easings {
public:
    Easings() = delete;

    // NaN passes through unchanged (both comparisons are false).
    static constexpr float Clamp01(float t) { return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t); }

    // Only the progress is clamped, not the eased result, so an easing that returns more than 1
    // goes past b. With a = 2, b = 10, t = 0.25 and QuadIn, d is 8, e is 0.0625 and the result is
    // 2.5.
    template <class Easing>
    static float FromTo(float a, float b, float t, Easing&& easing) {
        const float d = b - a;
        const float e = std::forward<Easing>(easing)(Clamp01(t));
        return a + d * e;
    }

    // Takes the distance to travel in place of the end value: a = 10, d = -4 and an eased 0.5 give
    // 8.
    template <class Easing>
    static float FromDist(float a, float d, float t, Easing&& easing) {
        const float e = std::forward<Easing>(easing)(Clamp01(t));
        return a + e * d;
    }

    // Per component, each with its own call of the easing on the same clamped progress.
    template <class Easing>
    static Platform::Runtime::Vector3 FromTo(const Platform::Runtime::Vector3& a,
                                             const Platform::Runtime::Vector3& b, float t, Easing&& easing) {
        // The easing is passed on as an lvalue, not forwarded, because it is called once per
        // component and must stay usable after the first call.
        return {FromTo(a.x, b.x, t, easing), FromTo(a.y, b.y, t, easing), FromTo(a.z, b.z, t, easing)};
    }

    template <class Easing>
    static Platform::Runtime::Vector3 FromDist(const Platform::Runtime::Vector3& a,
                                               const Platform::Runtime::Vector3& d, float t,
                                               Easing&& easing) {
        return {FromDist(a.x, d.x, t, easing), FromDist(a.y, d.y, t, easing), FromDist(a.z, d.z, t, easing)};
    }

    // Component-wise, with no spherical interpolation and no renormalisation.
    template <class Easing>
    static Platform::Runtime::Quaternion FromTo(const Platform::Runtime::Quaternion& a,
                                                const Platform::Runtime::Quaternion& b, float t,
                                                Easing&& easing) {
        return {FromTo(a.x, b.x, t, easing), FromTo(a.y, b.y, t, easing), FromTo(a.z, b.z, t, easing),
                FromTo(a.w, b.w, t, easing)};
    }

    // Here d is added per component and is not a rotation to compose with a, so the result need
    // not have unit length.
    template <class Easing>
    static Platform::Runtime::Quaternion FromDist(const Platform::Runtime::Quaternion& a,
                                                  const Platform::Runtime::Quaternion& d, float t,
                                                  Easing&& easing) {
        return {FromDist(a.x, d.x, t, easing), FromDist(a.y, d.y, t, easing), FromDist(a.z, d.z, t, easing),
                FromDist(a.w, d.w, t, easing)};
    }

    // Joins two curves at time tmid and value fmid, each half rescaled to its own 0..1 progress.
    // With both at 0.5, t = 0.75 and QuadOut, the second half sees 0.5, eases it to 0.75 and
    // returns 0.5 + 0.5 * 0.75 = 0.875. Keep tmid below 1: at tmid = 1 and t = 1 the second half
    // divides 0 by 0 and yields NaN.
    template <class In, class Out>
    static float InOut(float tmid, float fmid, float t, In&& in, Out&& out) {
        if (t < tmid) {
            return FromTo(0.0f, fmid, t / tmid, std::forward<In>(in));
        }
        return FromTo(fmid, 1.0f, (t - tmid) / (1.0f - tmid), std::forward<Out>(out));
    }

    template <class In, class Out>
    static float InOut(float t, In&& in, Out&& out) {
        return InOut(0.5f, 0.5f, t, std::forward<In>(in), std::forward<Out>(out));
    }

    static float Linear(float t) { return t; }

    // The plain In and Out curves do not clamp: QuadIn(1.2) is about 1.44, while QuadInOut(1.2) is
    // 1 because it goes through FromTo.
    static float QuadIn(float t) { return t * t; }
    // Equal to 1 - (1 - t)^2, so 0.25 gives 0.4375.
    static float QuadOut(float t) { return -((t + (-2.0f)) * t); }
    static float QuadInOut(float t) { return InOut(0.5f, 0.5f, t, QuadIn, QuadOut); }

    static float CubicIn(float t) { return (t * t) * t; }
    // The odd power keeps the sign of u, which is negative before the end, so it is added to 1: t
    // = 0.5 gives 1 - 0.125 = 0.875.
    static float CubicOut(float t) {
        const float u = t + (-1.0f);
        return 1.0f + u * (u * u);
    }
    static float CubicInOut(float t) { return InOut(0.5f, 0.5f, t, CubicIn, CubicOut); }

    static float QuartIn(float t) { return ((t * t) * t) * t; }
    // An even power loses the sign of u, so it is subtracted from 1 instead: t = 0.5 gives 1 -
    // 0.0625 = 0.9375.
    static float QuartOut(float t) {
        const float u = t + (-1.0f);
        return -(u * (u * (u * u)) - 1.0f);
    }
    static float QuartInOut(float t) { return InOut(0.5f, 0.5f, t, QuartIn, QuartOut); }

    static float QuintIn(float t) { return (((t * t) * t) * t) * t; }
    static float QuintOut(float t) {
        const float u = t + (-1.0f);
        return 1.0f + u * (u * (u * (u * u)));
    }
    static float QuintInOut(float t) { return InOut(0.5f, 0.5f, t, QuintIn, QuintOut); }

    // One minus a quarter cosine wave, so it starts flat: t = 0.5 gives about 0.293, where SineOut
    // gives about 0.707.
    static float SineIn(float t) { return 1.0f - std::cos(t * HalfPi); }
    static float SineOut(float t) { return std::sin((t * Pi) * 0.5f); }
    static float SineInOut(float t) { return InOut(0.5f, 0.5f, t, SineIn, SineOut); }

    // No special case at the ends: ExpoIn(0) is 2^-10 and ExpoOut(1) is 1 - 2^-10.
    static float ExpoIn(float t) { return std::exp2((t + (-1.0f)) * 10.0f); }
    static float ExpoOut(float t) { return 1.0f - std::exp2(t * (-10.0f)); }
    // The halves meet at 0.5, but the ends inherit half the offset of the plain curves: 2^-11 at t
    // = 0 and 1 - 2^-11 at t = 1.
    static float ExpoInOut(float t) { return InOut(0.5f, 0.5f, t, ExpoIn, ExpoOut); }

    // A progress outside -1..1 makes the root's argument negative and the result NaN; the blends
    // avoid this by clamping first. For example, 0.6 gives 1 - 0.8 = 0.2.
    static float CircIn(float t) { return 1.0f - std::sqrt(1.0f - t * t); }
    static float CircOut(float t) {
        const float u = t + (-1.0f);
        return std::sqrt(1.0f - u * u);
    }
    static float CircInOut(float t) { return InOut(0.5f, 0.5f, t, CircIn, CircOut); }

private:
    static constexpr float HalfPi = 1.5707964f;
    static constexpr float Pi = 3.1415927f;
};

} // namespace Tavrin::Base::Utils::RxTweener
