/*
 * Applies each tweened colour to the graphics of its object, looking them up when the first value
 * arrives.
 */
#include "reactive/UIColorTweener.h"

namespace Tavrin::Base::Utils::RxTweener {

Platform::Rx::Observable<Platform::Rx::Unit> UIColorTweener::Play() {
    return PlayApplying(*this, &UIColorTweener::Apply);
}

void UIColorTweener::Apply(const Platform::Runtime::Color& v) {
    // The flag, not an empty list, marks the search as done, so an object without graphics is
    // searched once. Graphics added later are not picked up.
    if (!uiElementsFound) {
        uiElements = Object().GetComponents<Platform::Runtime::Graphic>();
        uiElementsFound = true;
    }
    for (const auto& element : uiElements) {
        // A graphic whose handle no longer resolves is skipped.
        if (auto* graphic = element.Get()) {
            graphic->SetColor(v);
        }
    }
}

void UIColorTweener::Register(Platform::Runtime::ComponentRegistry& registry) {
    registry.Register<UIColorTweener>("UIColorTweener").Base<ColorTweener>();
}

} // namespace Tavrin::Base::Utils::RxTweener
