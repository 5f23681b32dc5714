/*
 * Gives drawn components their rectangle and final opacity, both worked out anew at each call from
 * the object's transform and ancestors.
 */
#include "platform/engine/ui/Graphic.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/ui/CanvasGroup.h"
#include "platform/engine/ui/RectTransform.h"

namespace Platform::Runtime {

RectTransform* Graphic::GetRectTransform() const {
    // The pointer form of the cast yields null for a plain transform instead of throwing.
    return dynamic_cast<RectTransform*>(&GetTransform());
}

Rect Graphic::CanvasRect() const {
    const RectTransform* rect = GetRectTransform();
    return rect ? rect->CanvasRect() : Rect{};
}

float Graphic::EffectiveAlpha() const {
    // Colour alpha 0.8 under one group at 0.5 gives 0.4.
    return color.a * CanvasGroup::EffectOn(Object()).Alpha;
}

void Graphic::Register(ComponentRegistry& registry) {
    registry.Register<Graphic>("Graphic")
        .Field("color", &Graphic::color)
        .Field("raycastTarget", &Graphic::raycastTarget);
}

} // namespace Platform::Runtime
