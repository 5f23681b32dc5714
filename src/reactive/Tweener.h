#pragma once

#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Vector3.h"
#include "platform/engine/animation/AnimationCurve.h"
#include "platform/rx/Observable.h"
#include "platform/rx/Unit.h"
#include "reactive/Easings.h"
#include "reactive/TweenPlays.h"

namespace Tavrin::Base::Utils::RxTweener {

// Animates one value of its object, configured entirely by its fields. Plays on creation
// (playOnAwake) and whenever playNow is raised (seen and cleared in the next Update). Plays started
// earlier keep running; all of them end when the object is destroyed. FloatTweener, VectorTweener and
// ColorTweener are the authored bases; only Play is left to the concrete components.
template <class TValue>
class Tweener : public Platform::Runtime::Component {
public:
    TValue from;
    TValue to;
    Platform::Runtime::AnimationCurve curve = TweenPlays::DefaultCurve();
    bool pingPong = false;
    bool loop = false;
    float startDelay = 0.0f;
    float duration = 1.0f;
    bool playOnAwake = true;
    bool playNow = false;

    // `from` at once, `from` after the start delay, then the passes; the fields are read now.
    Platform::Rx::Observable<TValue> Tween() const;
    static EasingFunction CurveToFunction(const Platform::Runtime::AnimationCurve& curve) {
        return TweenPlays::CurveToFunction(curve);
    }

    // Tween() applied to the target, each value mapped to Unit.
    virtual Platform::Rx::Observable<Platform::Rx::Unit> Play() = 0;

    void OnCreate() override;
    void Update() override;
    void OnDestroy() final;

protected:
    Tweener(const TValue& fromIn, const TValue& toIn) : from(fromIn), to(toIn) {}

    // The Play of the concrete components: Tween() handed to their `apply` member through a weak
    // handle, so a play subscribed elsewhere never touches a destroyed component.
    template <class Self, class Apply>
    static Platform::Rx::Observable<Platform::Rx::Unit> PlayApplying(Self& component, Apply apply) {
        Platform::Runtime::Ref<Self> self(component);
        return component.Tween()
            .Do([self, apply](const TValue& v) {
                if (auto* tweener = self.Get()) {
                    (tweener->*apply)(v);
                }
            })
            .AsUnit();
    }

private:
    Platform::Rx::Observable<TValue> ComposeTween() const;

    Platform::Rx::Disposable _playDisposable;
    TweenPlays::Keeper plays;
};

extern template class Tweener<float>;
extern template class Tweener<Platform::Runtime::Vector3>;
extern template class Tweener<Platform::Runtime::Color>;

} // namespace Tavrin::Base::Utils::RxTweener
