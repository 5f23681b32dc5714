#include "reactive/ColorTweener.h"

#include "reactive/TweenFields.h"

namespace Tavrin::Base::Utils::RxTweener {

Platform::Rx::Observable<Platform::Runtime::Color> ColorTweener::ComposeTween() const {
    return TweenPlays::ComposeTween(from, to, duration, curve, pingPong, loop);
}

Platform::Rx::Observable<Platform::Runtime::Color> ColorTweener::Tween() const {
    return TweenPlays::Tween(from, startDelay, ComposeTween());
}

void ColorTweener::OnCreate() {
    if (playOnAwake) {
        _playDisposable = plays.Start(Play(), Name());
    }
}

void ColorTweener::Update() {
    if (playNow) {
        playNow = false;
        _playDisposable = plays.Start(Play(), Name());
    }
}

void ColorTweener::OnDestroy() {
    plays.DisposeAll();
}

void ColorTweener::Register(Platform::Runtime::ComponentRegistry& registry) {
    TweenFields::Register(registry.Register<ColorTweener>("ColorTweener"));
}

} // namespace Tavrin::Base::Utils::RxTweener
