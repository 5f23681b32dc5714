#pragma once

#include "platform/engine/animation/AnimationCurve.h"
#include "platform/rx/Observable.h"
#include "platform/rx/Unit.h"
#include "reactive/Easings.h"
#include "reactive/ObservableEx.h"
#include "reactive/RxTween.h"

#include <string>
#include <vector>

namespace Tavrin::Base::Utils::RxTweener {

// What the three tweener bases share: building the animation from their fields and keeping the
// plays they start so that all of them end with the component.
namespace TweenPlays {

// Progress 0..1 sweeps the curve from time 0 to its last key (read now); values are not normalised.
// Throws std::invalid_argument for a curve without keys.
EasingFunction CurveToFunction(const Platform::Runtime::AnimationCurve& curve);

// The straight line from (0, 0) to (1, 1) the tweeners start with.
Platform::Runtime::AnimationCurve DefaultCurve();

// The passes without the start delay: forward, then (pingPong) the curve walked backwards between
// the same two values, repeated forever with loop.
template <class V>
Platform::Rx::Observable<V> ComposeTween(const V& from, const V& to, float duration,
                                         const Platform::Runtime::AnimationCurve& curve, bool pingPong,
                                         bool loop) {
    const EasingFunction ease = CurveToFunction(curve);
    Platform::Rx::Observable<V> passes = RxTween::Make(from, to, duration, ease);
    if (pingPong) {
        passes = passes.Concat(RxTween::Make(from, to, duration, [ease](float p) { return ease(1.0f - p); }));
    }
    if (loop) {
        passes = passes.Repeat();
    }
    return passes;
}

// `from` at once, `from` again when the start delay has passed, then the passes.
template <class V>
Platform::Rx::Observable<V> Tween(const V& from, float startDelay,
                                  const Platform::Rx::Observable<V>& passes) {
    auto delay = RxUtils::ObservableEx::Timer(startDelay)
                     .StartWith(Platform::Rx::Unit{})
                     .Select([from](const Platform::Rx::Unit&) { return from; });
    return delay.Concat(passes);
}

// The plays a component started. A new play does not stop the running ones; all end at Dispose().
class Keeper {
public:
    // Subscribes; an error ends that play and is logged at error level with the component's name.
    Platform::Rx::Disposable Start(const Platform::Rx::Observable<Platform::Rx::Unit>& play,
                                   std::string owner);
    void DisposeAll();

private:
    std::vector<Platform::Rx::Disposable> plays;
};

} // namespace TweenPlays

} // namespace Tavrin::Base::Utils::RxTweener
