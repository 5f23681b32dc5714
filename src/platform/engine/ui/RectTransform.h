#pragma once

#include "platform/engine/Transform.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/ui/Rect.h"

namespace Platform::Runtime {

class ComponentRegistry;

// The layout of a UI object inside its parent's rectangle: anchors (fractions of the parent),
// the pivot (fraction of its own size), the pivot's offset from the anchor point and the size
// beyond the anchors' span. Replaces the object's Transform. Rotation and scale of the transform
// do not take part in layout or hit tests.
//
// Scene fields (besides the Transform's): "anchorMin", "anchorMax", "anchoredPosition",
// "sizeDelta", "pivot", each [x, y].
class RectTransform : public Transform {
public:
    Vector2 AnchorMin() const { return anchorMin; }
    void SetAnchorMin(Vector2 value) { anchorMin = value; }
    Vector2 AnchorMax() const { return anchorMax; }
    void SetAnchorMax(Vector2 value) { anchorMax = value; }
    Vector2 AnchoredPosition() const { return anchoredPosition; }
    void SetAnchoredPosition(Vector2 value) { anchoredPosition = value; }
    Vector2 SizeDelta() const { return sizeDelta; }
    void SetSizeDelta(Vector2 value) { sizeDelta = value; }
    Vector2 Pivot() const { return pivot; }
    void SetPivot(Vector2 value) { pivot = value; }

    // This rectangle laid out in a parent rectangle.
    Rect RectIn(const Rect& parent) const;
    // The rectangle in its canvas: the parent chain laid out from the nearest Canvas (whose own
    // object fills the reference canvas), or from the default reference canvas.
    Rect CanvasRect() const;

    static void Register(ComponentRegistry& registry);

private:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 anchoredPosition{};
    Vector2 sizeDelta{100.0f, 100.0f};
    Vector2 pivot{0.5f, 0.5f};
};

} // namespace Platform::Runtime
