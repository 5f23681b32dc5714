#pragma once

#include "platform/engine/Color.h"
#include "platform/engine/Component.h"
#include "platform/engine/ui/Rect.h"

namespace Platform::Runtime {

class ComponentRegistry;
class RectTransform;

// Something the UI draws in its object's rectangle, tinted by a colour. A raycast target can be
// hit by pointer input (and then blocks what lies below it).
//
// Scene fields: "color" ([r, g, b(, a)] or "#RRGGBB(AA)"), "raycastTarget".
class Graphic : public Component {
public:
    Color GetColor() const { return color; }
    void SetColor(Color value) { color = value; }
    bool RaycastTarget() const { return raycastTarget; }
    void SetRaycastTarget(bool value) { raycastTarget = value; }

    // The object's rect transform, or null when it has a plain transform (then it is not laid out).
    RectTransform* GetRectTransform() const;
    // Its rectangle in the canvas (empty without a rect transform).
    Rect CanvasRect() const;
    // Colour alpha × the canvas groups above it.
    float EffectiveAlpha() const;

    static void Register(ComponentRegistry& registry);

protected:
    Color color = Color::White();
    bool raycastTarget = true;
};

} // namespace Platform::Runtime
