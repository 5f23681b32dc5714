#include "reactive/AlphaTweener.h"

namespace Tavrin::Base::Utils::RxTweener {

Platform::Rx::Observable<Platform::Rx::Unit> AlphaTweener::Play() {
    // Through the weak handle: a play subscribed elsewhere never touches a destroyed component.
    Platform::Runtime::Ref<AlphaTweener> self(*this);
    return Tween()
        .Do([self](float v) {
            if (auto* tweener = self.Get()) {
                tweener->Apply(v);
            }
        })
        .AsUnit();
}

void AlphaTweener::Apply(float v) {
    if (!uiElementsFound) {
        uiElements = Object().GetComponents<Platform::Runtime::Graphic>();
        uiElementsFound = true;
    }
    for (const auto& element : uiElements) {
        if (auto* graphic = element.Get()) {
            auto color = graphic->GetColor();
            color.a = v;
            graphic->SetColor(color);
        }
    }
}

void AlphaTweener::Register(Platform::Runtime::ComponentRegistry& registry) {
    registry.Register<AlphaTweener>("AlphaTweener").Base<FloatTweener>();
}

} // namespace Tavrin::Base::Utils::RxTweener
