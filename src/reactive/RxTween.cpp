#include "reactive/RxTween.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Frames.h"

#include <stdexcept>
#include <utility>

namespace Tavrin::Base::Utils::RxTweener {

using Platform::Runtime::Color;
using Platform::Runtime::Vector3;
using Platform::Rx::Observable;

namespace {

using PlainEasing = float (*)(float);

// The whole tween as one stage on the per-frame stream, so a frame costs one inlined call per
// tween. Elapsed game time is summed in single precision (d1, d1 + d2, ...); while it is below
// the duration each frame emits blend(easing(elapsed / duration)); the first frame that reaches
// it emits the blend at duration / duration (taken as 1 for a zero duration, never 0 / 0) and
// completes.
template <class V, class Blend>
class TweenObservable : public Platform::Rx::ObservableBase<V, TweenObservable<V, Blend>> {
public:
    TweenObservable(float duration, EasingFunction easing, Blend blend)
        : duration(duration), easing(std::move(easing)), blend(std::move(blend)) {}

    template <class O>
    void SubscribeCore(O observer) const {
        // Ticks only come from the engine current now, so its clock is read directly.
        Platform::Runtime::Engine* engine = Platform::Runtime::Engine::CurrentOrNull();
        auto frames = observer.State()->CreateChild();
        Platform::Runtime::Frames::EveryUpdateTyped().SubscribeCore(
            Link<O>(engine ? &engine->Clock() : nullptr, std::move(frames), duration, easing, blend,
                    std::move(observer)));
    }

private:
    template <class O>
    struct Link : Platform::Rx::Detail::Forwarding<O> {
        const Platform::Runtime::FrameClock* clock;
        float duration;
        float elapsed = 0.0f;
        // The easing when it is a plain function (the library's curves): called without the
        // std::function layer.
        PlainEasing plainEasing;
        Blend blend;
        EasingFunction easing;

        // The per-frame subscription alone, ended before the final element (and with the tween).
        Platform::Rx::SubscriptionStatePtr frames;

        Link(const Platform::Runtime::FrameClock* clock, Platform::Rx::SubscriptionStatePtr frames,
             float duration, EasingFunction easing, Blend blend, O down)
            : Platform::Rx::Detail::Forwarding<O>(std::move(down)), clock(clock), duration(duration),
              plainEasing(PlainFunction(easing)), blend(std::move(blend)), easing(std::move(easing)),
              frames(std::move(frames)) {}

        // The frame callback is tied to `frames`; delivery still stops as soon as the tween is disposed.
        const Platform::Rx::SubscriptionStatePtr& State() const noexcept { return frames; }

        static PlainEasing PlainFunction(const EasingFunction& easing) {
            auto* target = easing.target<PlainEasing>();
            return target ? *target : nullptr;
        }

        void OnNext(long long) {
            elapsed = elapsed + clock->DeltaTime();
            if (elapsed < duration) {
                Emit(elapsed);
                return;
            }
            frames->Dispose();
            Emit(duration);
            this->down.OnCompleted();
        }

        void Emit(float t) {
            const float progress = duration == 0.0f ? 1.0f : t / duration;
            float eased = 0.0f;
            if (Platform::Rx::Detail::Guarded(
                    this->down, [&] { eased = plainEasing ? plainEasing(progress) : easing(progress); })) {
                this->down.OnNext(blend(eased));
            }
        }
    };

    float duration;
    EasingFunction easing;
    Blend blend;
};

} // namespace

template <class V>
Observable<V> RxTween::MakeTween(V from, V to, float duration, EasingFunction easing) {
    if (!easing) {
        throw std::invalid_argument("RxTween.Make: an easing function must be given.");
    }
    auto blend = [from, to](float progress) { return ComputeValue(from, to, progress); };
    return TweenObservable<V, decltype(blend)>(duration, std::move(easing), std::move(blend));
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
