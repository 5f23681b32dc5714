/*
 * Guards the canvas's reference size and offers its fields to scenes.
 */
#include "platform/engine/ui/Canvas.h"

#include "platform/engine/ComponentRegistry.h"

#include <cmath>

namespace Platform::Runtime {

void Canvas::SetReferenceResolution(Vector2 value) {
    // Both axes must pass or the old size stays whole: (1080, 0) changes nothing.
    if (std::isfinite(value.x) && std::isfinite(value.y) && value.x > 0.0f && value.y > 0.0f) {
        referenceResolution = value;
    }
}

void Canvas::Register(ComponentRegistry& registry) {
    // Scene values go through the setter and meet the same check.
    registry.Register<Canvas>("Canvas")
        .Setter<Vector2>("referenceResolution", [](Canvas& c, Vector2 v) { c.SetReferenceResolution(v); })
        .Setter<int>("sortingOrder", [](Canvas& c, int v) { c.SetSortingOrder(v); });
}

} // namespace Platform::Runtime
