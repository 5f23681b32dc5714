#include "reactive/FloatTweener.h"

#include "reactive/TweenFields.h"

namespace Tavrin::Base::Utils::RxTweener {

Platform::Rx::Observable<float> FloatTweener::ComposeTween() const {
    return TweenPlays::ComposeTween(from, to, duration, curve, pingPong, loop);
}

Platform::Rx::Observable<float> FloatTweener::Tween() const {
    return TweenPlays::Tween(from, startDelay, ComposeTween());
}

void FloatTweener::OnCreate() {
    if (playOnAwake) {
        _playDisposable = plays.Start(Play(), Name());
    }
}

void FloatTweener::Update() {
    if (playNow) {
        playNow = false;
        _playDisposable = plays.Start(Play(), Name());
    }
}

void FloatTweener::OnDestroy() {
    plays.DisposeAll();
}

void FloatTweener::Register(Platform::Runtime::ComponentRegistry& registry) {
    TweenFields::Register(registry.Register<FloatTweener>("FloatTweener"));
}

} // namespace Tavrin::Base::Utils::RxTweener
