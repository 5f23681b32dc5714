#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/animation/AnimationCurve.h"
#include "platform/rx/Observable.h"
#include "platform/rx/Unit.h"
#include "reactive/Easings.h"
#include "reactive/TweenPlays.h"

namespace Tavrin::Base::Utils::RxTweener {

// Animates one number of its object, configured entirely by its fields. Plays on creation
// (playOnAwake) and whenever playNow is raised (seen and cleared in the next Update). Plays started
// earlier keep running; all of them end when the object is destroyed.
class FloatTweener : public Platform::Runtime::Component {
public:
    float from = 0.0f;
    float to = 1.0f;
    Platform::Runtime::AnimationCurve curve = TweenPlays::DefaultCurve();
    bool pingPong = false;
    bool loop = false;
    float startDelay = 0.0f;
    float duration = 1.0f;
    bool playOnAwake = true;
    bool playNow = false;

    // `from` at once, `from` after the start delay, then the passes; the fields are read now.
    Platform::Rx::Observable<float> Tween() const;
    static EasingFunction CurveToFunction(const Platform::Runtime::AnimationCurve& curve) {
        return TweenPlays::CurveToFunction(curve);
    }

    // Tween() applied to the target, each value mapped to Unit.
    virtual Platform::Rx::Observable<Platform::Rx::Unit> Play() = 0;

    void OnCreate() override;
    void Update() override;
    void OnDestroy() final;

    static void Register(Platform::Runtime::ComponentRegistry& registry);

private:
    Platform::Rx::Observable<float> ComposeTween() const;

    Platform::Rx::Disposable _playDisposable;
    TweenPlays::Keeper plays;
};

} // namespace Tavrin::Base::Utils::RxTweener
