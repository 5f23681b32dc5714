#include "reactive/VectorTweener.h"

#include "reactive/TweenFields.h"

namespace Tavrin::Base::Utils::RxTweener {

Platform::Rx::Observable<Platform::Runtime::Vector3> VectorTweener::ComposeTween() const {
    return TweenPlays::ComposeTween(from, to, duration, curve, pingPong, loop);
}

Platform::Rx::Observable<Platform::Runtime::Vector3> VectorTweener::Tween() const {
    return TweenPlays::Tween(from, startDelay, ComposeTween());
}

void VectorTweener::OnCreate() {
    if (playOnAwake) {
        _playDisposable = plays.Start(Play(), Name());
    }
}

void VectorTweener::Update() {
    if (playNow) {
        playNow = false;
        _playDisposable = plays.Start(Play(), Name());
    }
}

void VectorTweener::OnDestroy() {
    plays.DisposeAll();
}

void VectorTweener::Register(Platform::Runtime::ComponentRegistry& registry) {
    TweenFields::Register(registry.Register<VectorTweener>("VectorTweener"));
}

} // namespace Tavrin::Base::Utils::RxTweener
