/*
 * Connects the component's lifecycle to its plays: creation or a raised playNow starts one through
 * the keeper, and destruction disposes them all.
 */
#include "reactive/Tweener.h"

namespace Tavrin::Base::Utils::RxTweener {

template <class TValue>
Platform::Rx::Observable<TValue> Tweener<TValue>::ComposeTween() const {
    return TweenPlays::ComposeTween(from, to, duration, curve, pingPong, loop);
}

template <class TValue>
Platform::Rx::Observable<TValue> Tweener<TValue>::Tween() const {
    return TweenPlays::Tween(from, startDelay, ComposeTween());
}

template <class TValue>
void Tweener<TValue>::OnCreate() {
    if (playOnAwake) {
        _playDisposable = plays.Start(Play(), Name());
    }
}

template <class TValue>
void Tweener<TValue>::Update() {
    if (playNow) {
        // Cleared before Play(), which throws for a curve without keys; otherwise the same request
        // would be retried on every Update.
        playNow = false;
        _playDisposable = plays.Start(Play(), Name());
    }
}

template <class TValue>
void Tweener<TValue>::OnDestroy() {
    plays.DisposeAll();
}

// These match the extern template declarations in the header; a new value type needs a line in
// both places.
template class Tweener<float>;
template class Tweener<Platform::Runtime::Vector3>;
template class Tweener<Platform::Runtime::Color>;

} // namespace Tavrin::Base::Utils::RxTweener
