#pragma once

#include "platform/engine/Ref.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/ui/Rect.h"

#include <vector>

namespace Platform::Runtime {

class Engine;
class Graphic;
class Selectable;

// One graphic to draw, as the front end needs it.
struct UiElement {
    Ref<Graphic> Target;
    Rect CanvasRect;
    // Colour alpha × canvas groups.
    float Alpha = 1.0f;
    // The reference canvas it is laid out in.
    Vector2 CanvasSize;
    // What the canvas groups above it allow.
    bool Interactable = true;
    bool BlocksRaycasts = true;
};

struct UiHit {
    // The topmost raycast target under the point.
    Ref<Graphic> Target;
    // The control that receives the pointer: the first Selectable on the target's object or its
    // ancestors (it may refuse input: a disabled button still shields what lies below it).
    Ref<Selectable> Control;

    explicit operator bool() const { return static_cast<bool>(Target); }
};

// Walks the UI of the loaded scenes in drawing order: canvases by sorting order (stable: scene
// order, then root order), each tree depth first, parents before children, components in their
// order. Only objects active in the hierarchy and graphics with a rect transform take part.
class UiRaycaster {
public:
    // Back to front.
    static std::vector<UiElement> Collect(Engine& engine);
    // The topmost raycast target containing the canvas point whose canvas groups block raycasts.
    // With a minimum target size (canvas units; a touch screen's finger), a point that hits no
    // control, only what lies behind one, reaches the nearest interactable control drawn above
    // that whose rectangle, grown to the minimum around its centre, contains the point: the hit
    // area grows, the drawing does not.
    static UiHit Raycast(Engine& engine, Vector2 canvasPoint, float minimumTargetSize = 0.0f);
};

} // namespace Platform::Runtime
