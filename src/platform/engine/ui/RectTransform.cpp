/*
 * Computes where a UI object lies in its canvas. CanvasRect finds the parent's rectangle by
 * calling itself up the chain, and RectIn places this object inside it. Nothing is cached, so a
 * change to an ancestor shows at the next call.
 */
#include "platform/engine/ui/RectTransform.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/ui/Canvas.h"

namespace Platform::Runtime {

// With the default fields in a 1080 x 1920 parent, both anchors fall on (540, 960), the size is
// 100 x 100 and the result starts at (490, 910).
Rect RectTransform::RectIn(const Rect& parent) const {
    const Vector2 anchorLow = parent.Min() + Vector2::Scale(anchorMin, parent.Size());
    const Vector2 anchorHigh = parent.Min() + Vector2::Scale(anchorMax, parent.Size());
    // Anchors (0, 0) and (1, 1) with a sizeDelta of (-20, -20) give a rectangle 20 units smaller
    // than the parent on each axis.
    const Vector2 size = (anchorHigh - anchorLow) + sizeDelta;
    const Vector2 pivotAt = anchorLow + Vector2::Scale(anchorHigh - anchorLow, pivot) + anchoredPosition;
    const Vector2 min = pivotAt - Vector2::Scale(size, pivot);
    return {min.x, min.y, size.x, size.y};
}

Rect RectTransform::CanvasRect() const {
    // An object with its own Canvas ends the climb, and its anchors, offset and size are not used.
    if (auto canvas = GetComponent<Canvas>()) {
        const Vector2 size = canvas->ReferenceResolution();
        return {0.0f, 0.0f, size.x, size.y};
    }
    Rect parentRect(0.0f, 0.0f, Canvas::DefaultReferenceResolution.x, Canvas::DefaultReferenceResolution.y);
    if (auto parent = Object().Parent()) {
        if (auto* parentRectTransform = dynamic_cast<RectTransform*>(&parent->GetTransform())) {
            parentRect = parentRectTransform->CanvasRect();
        } else {
            // A plain transform in between: the nearest canvas above it, or the default.
            for (auto up = parent; up; up = up->Parent()) {
                // Rect transforms above the plain one are passed over, so the object is laid out
                // in the whole canvas.
                if (auto canvas = up->GetComponent<Canvas>()) {
                    const Vector2 size = canvas->ReferenceResolution();
                    parentRect = {0.0f, 0.0f, size.x, size.y};
                    break;
                }
            }
        }
    }
    return RectIn(parentRect);
}

void RectTransform::Register(ComponentRegistry& registry) {
    if (!registry.FindByType(typeid(Transform))) {
        Transform::Register(registry);
    }
    registry.Register<RectTransform>("RectTransform")
        .Base<Transform>()
        .Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("anchoredPosition", &RectTransform::anchoredPosition)
        .Field("sizeDelta", &RectTransform::sizeDelta)
        .Field("pivot", &RectTransform::pivot);
}

} // namespace Platform::Runtime
