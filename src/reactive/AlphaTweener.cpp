/*
 * Writes each tweened value into the alpha of the graphics on the object, with Play handing Apply
 * to PlayApplying.
 */
#include "reactive/AlphaTweener.h"

namespace Tavrin::Base::Utils::RxTweener {

Platform::Rx::Observable<Platform::Rx::Unit> AlphaTweener::Play() {
    return PlayApplying(*this, &AlphaTweener::Apply);
}

void AlphaTweener::Apply(float v) {
    // A separate flag, because an empty list is a valid result and must not trigger a new search
    // at each value.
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
