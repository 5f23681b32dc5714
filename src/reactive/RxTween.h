#pragma once

#include "platform/engine/Color.h"
#include "platform/engine/Vector3.h"
#include "platform/rx/Observable.h"
#include "reactive/Easings.h"

namespace Tavrin::Base::Utils::RxTweener {

// Tween streams on the engine's frame clock (main thread, scaled game time). Each is cold: every
// subscription has its own elapsed time starting at 0 and its own per-frame subscription, and
// disposing it stops the per-frame work. One element per frame while the elapsed time is below the
// duration, at easing(elapsed / duration); then, in the frame the duration is reached, the exact
// blend at easing(1), and completion. Nothing is emitted at subscription time. A duration of 0
// emits that final blend on the first frame (progress 1, never 0 / 0). An empty easing function is
// refused at the call (std::invalid_argument).
class RxTween {
public:
    RxTween() = delete;

    static Platform::Rx::Observable<float> Make(float from, float to, float duration, EasingFunction easing);
    static Platform::Rx::Observable<Platform::Runtime::Vector3> Make(const Platform::Runtime::Vector3& from,
                                                                     const Platform::Runtime::Vector3& to,
                                                                     float duration, EasingFunction easing);
    // Channels are blended separately and never clamped.
    static Platform::Rx::Observable<Platform::Runtime::Color> Make(const Platform::Runtime::Color& from,
                                                                   const Platform::Runtime::Color& to,
                                                                   float duration, EasingFunction easing);

private:
    template <class V>
    static Platform::Rx::Observable<V> MakeTween(V from, V to, float duration, EasingFunction easing);

    // from + (to - from) * progress
    static float ComputeValue(float from, float to, float progress);
    static Platform::Runtime::Vector3 ComputeValue(const Platform::Runtime::Vector3& from,
                                                   const Platform::Runtime::Vector3& to, float progress);
    static Platform::Runtime::Color ComputeValue(const Platform::Runtime::Color& from,
                                                 const Platform::Runtime::Color& to, float progress);
};

} // namespace Tavrin::Base::Utils::RxTweener
