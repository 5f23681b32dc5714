#pragma once

#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/animation/AnimationCurve.h"
#include "platform/rx/Observable.h"
#include "platform/rx/Unit.h"
#include "reactive/Easings.h"
#include "reactive/TweenPlays.h"

namespace Tavrin::Base::Utils::RxTweener {

// Animates a colour (channels never clamped) of its object; plays as FloatTweener does. Only Play is left to
// the concrete components.
class ColorTweener : public Platform::Runtime::Component {
public:
    Platform::Runtime::Color from{0.8f, 0.2f, 0.2f, 1.0f};
    Platform::Runtime::Color to{0.2f, 0.5f, 0.8f, 1.0f};
    Platform::Runtime::AnimationCurve curve = TweenPlays::DefaultCurve();
    bool pingPong = false;
    bool loop = false;
    float startDelay = 0.0f;
    float duration = 1.0f;
    bool playOnAwake = true;
    bool playNow = false;

    Platform::Rx::Observable<Platform::Runtime::Color> Tween() const;
    static EasingFunction CurveToFunction(const Platform::Runtime::AnimationCurve& curve) {
        return TweenPlays::CurveToFunction(curve);
    }

    virtual Platform::Rx::Observable<Platform::Rx::Unit> Play() = 0;

    void OnCreate() final;
    void Update() final;
    void OnDestroy() final;

    static void Register(Platform::Runtime::ComponentRegistry& registry);

private:
    Platform::Rx::Observable<Platform::Runtime::Color> ComposeTween() const;

    Platform::Rx::Disposable _playDisposable;
    TweenPlays::Keeper plays;
};

} // namespace Tavrin::Base::Utils::RxTweener
