#include "reactive/RxTween.h"

#include "platform/engine/Frames.h"
#include "platform/engine/Time.h"
#include "reactive/ObservableEx.h"

#include <stdexcept>
#include <utility>

namespace Tavrin::Base::Utils::RxTweener {

using Platform::Runtime::Color;
using Platform::Runtime::Vector3;
using Platform::Rx::Observable;
using RxUtils::ObservableEx;

namespace {

// Elapsed game time since the subscription, summed in single precision: d1, d1 + d2, ...
template <class S>
auto TimeSinceTweenStart(const S& frames) {
    return frames.Select([](const auto&) { return Platform::Runtime::Time::DeltaTime(); })
        .Scan(0.0f, [](float elapsed, float delta) { return elapsed + delta; });
}

// Elapsed times below the duration, then the duration itself once, then completion.
auto Until(float duration) {
    return [duration](const auto& elapsed) {
        return elapsed.TakeWhile([duration](float t) { return t < duration; })
            .Concat(Platform::Rx::Return(duration));
    };
}

// Elapsed time to eased progress. The last element is duration / duration = 1, which for a zero
// duration is taken as 1 rather than 0 / 0.
auto EaseTime(float duration, EasingFunction easing) {
    return [duration, easing = std::move(easing)](const auto& elapsed) {
        return elapsed.Select([duration](float t) { return duration == 0.0f ? 1.0f : t / duration; })
            .Select([easing](float progress) { return easing(progress); });
    };
}

} // namespace

template <class V>
Observable<V> RxTween::MakeTween(V from, V to, float duration, EasingFunction easing) {
    if (!easing) {
        throw std::invalid_argument("RxTween.Make: an easing function must be given.");
    }
    const auto eased = ObservableEx::Compose(
        ObservableEx::Compose(TimeSinceTweenStart(Platform::Runtime::Frames::EveryUpdate()), Until(duration)),
        EaseTime(duration, std::move(easing)));
    return eased.Select([from, to](float progress) { return ComputeValue(from, to, progress); });
}

Observable<float> RxTween::Make(float from, float to, float duration, EasingFunction easing) {
    return MakeTween(from, to, duration, std::move(easing));
}

Observable<Vector3> RxTween::Make(const Vector3& from, const Vector3& to, float duration,
                                  EasingFunction easing) {
    return MakeTween(from, to, duration, std::move(easing));
}

Observable<Color> RxTween::Make(const Color& from, const Color& to, float duration, EasingFunction easing) {
    return MakeTween(from, to, duration, std::move(easing));
}

float RxTween::ComputeValue(float from, float to, float progress) {
    const float d = to - from;
    return from + d * progress;
}

Vector3 RxTween::ComputeValue(const Vector3& from, const Vector3& to, float progress) {
    return from + (to - from) * progress;
}

Color RxTween::ComputeValue(const Color& from, const Color& to, float progress) {
    return from + (to - from) * progress;
}

} // namespace Tavrin::Base::Utils::RxTweener
