#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/EngineContext.h"
#include "platform/engine/Ref.h"
#include "platform/engine/ui/Slider.h"
#include "platform/rx/Observable.h"
#include "platform/rx/Subject.h"

namespace Tavrin::Soundboard::Framework::Sound {

// Adds the handler as a value-changed listener of the slider on the owner's object (the listener
// goes with the slider and does nothing once the owner is gone); returns that slider.
template <class C>
Platform::Runtime::Ref<Platform::Runtime::Slider> ListenToOwnSlider(C& owner, void (C::*handler)(float)) {
    auto slider = owner.template GetComponent<Platform::Runtime::Slider>();
    if (slider) {
        Platform::Runtime::Ref<C> self(owner);
        slider->OnValueChanged.AddListener([self, handler](float value) {
            if (C* target = self.Get()) {
                (target->*handler)(value);
            }
        });
    }
    return slider;
}

// An effect slider: publishes on a stream shared by every slider of its kind (plain: no initial
// value, no replay) when its slider moves, and once before its first frame with the slider's value,
// each time plus Kind::Offset. The stream is the running engine's: made before the first slider of
// the kind, never completed, gone with the engine. Kind (the component itself) names the type with
// Kind::TypeName.
template <class Kind>
class EffectSlider : public Platform::Runtime::Component {
public:
    void OnCreate() override {
        (void)Stream();
        slider = ListenToOwnSlider(*this, &EffectSlider::Publish);
    }
    Platform::Runtime::Routine Start() override {
        Publish(slider->Value());
        return {};
    }
    static void Register(Platform::Runtime::ComponentRegistry& registry) {
        registry.Register<Kind>(Kind::TypeName);
    }

protected:
    static Platform::Rx::Observable<float> Updates() { return Stream(); }

private:
    struct Shared {
        Platform::Rx::Subject<float> subject;
    };
    static const Platform::Rx::Subject<float>& Stream() {
        return Platform::Runtime::EngineContext::Current().Get<Shared>().subject;
    }
    void Publish(float sliderValue) { Stream().OnNext(sliderValue + Kind::Offset); }

    Platform::Runtime::Ref<Platform::Runtime::Slider> slider;
};

} // namespace Tavrin::Soundboard::Framework::Sound
