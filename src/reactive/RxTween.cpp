/*
 * Builds streams that blend from one value to another over time. The Make overloads share
 * MakeTween, which packs both end values into a blend functor. On subscription the stream hands
 * duration, easing and blend to the tween runner, which calls the blend with the eased progress in
 * each frame of the tween. Without a current engine the subscriber gets an error instead.
 */
#include "reactive/RxTween.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Frames.h"
#include "reactive/TweenRunner.h"

#include <stdexcept>
#include <utility>

namespace Tavrin::Base::Utils::RxTweener {

using Platform::Runtime::Color;
using Platform::Runtime::Vector3;
using Platform::Rx::Observable;

namespace {

// The whole tween as one source: each subscription is a slot of the engine's tween runner.
template <class V, class Blend>
class TweenObservable : public Platform::Rx::ObservableBase<V, TweenObservable<V, Blend>> {
public:
    TweenObservable(float duration, EasingFunction easing, Blend blend)
        : duration(duration), easing(std::move(easing)), blend(std::move(blend)) {}

    template <class O>
    void SubscribeCore(O observer) const {
        if (observer.IsDisposed()) {
            return;
        }
        Platform::Runtime::Engine* engine = Platform::Runtime::Engine::CurrentOrNull();
        if (!engine) {
            // As the per-frame stream does: the failure ends the stream and is not raised again.
            try {
                observer.OnError(Platform::Runtime::FramesDetail::MissingEngine());
            } catch (...) {
                observer.OnError(std::current_exception());
            }
            return;
        }
        // Only the observer is moved: easing and blend stay in this source for later
        // subscriptions.
        TweenRunner<V, Blend, O>::Start(*engine, duration, easing, blend, std::move(observer));
    }

private:
    float duration;
    EasingFunction easing;
    Blend blend;
};

} // namespace

// Defined here and not in the header, so it is instantiated just for the value types of the Make
// overloads below.
template <class V>
Observable<V> RxTween::MakeTween(V from, V to, float duration, EasingFunction easing) {
    // Without this check an empty function would fail only when first called, in a later frame.
    if (!easing) {
        throw std::invalid_argument("RxTween.Make: an easing function must be given.");
    }
    // A named type, not a lambda: the tween runner moves its slots around, so it must be assignable.
    struct Blend {
        V from;
        V to;
        // A class local to a member function may call the private ComputeValue; V picks the
        // overload.
        V operator()(float progress) const { return ComputeValue(from, to, progress); }
    };
    return TweenObservable<V, Blend>(duration, std::move(easing), Blend{from, to});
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

// Progress is not clamped, so an easing that goes beyond 1 overshoots: from 10 to 20 at progress
// 1.2 gives 10 + 10 * 1.2 = 22.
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
