#include "platform/engine/ui/UiRaycaster.h"

#include "platform/engine/Engine.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/CanvasGroup.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Selectable.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Platform::Runtime {

namespace {

struct Root {
    SceneObject* Object;
    int SortingOrder;
};

void Visit(SceneObject& object, const Rect& parentRect, Vector2 canvasSize,
           const CanvasGroup::Effect& parentEffect, std::vector<UiElement>& out) {
    // Returning here leaves out the whole subtree, not just this object.
    if (!object.ActiveInHierarchy() || object.IsDestroying()) {
        return;
    }
    const CanvasGroup::Effect effect = CanvasGroup::Combine(parentEffect, object);
    auto* rectTransform = dynamic_cast<RectTransform*>(&object.GetTransform());
    // An object without a RectTransform adds no graphics, but its children are still laid out in
    // its parent's rectangle.
    Rect rect = parentRect;
    if (rectTransform) {
        // An object with a Canvas fills the whole canvas, whatever its own RectTransform says.
        rect = object.GetComponent<Canvas>() ? Rect(0.0f, 0.0f, canvasSize.x, canvasSize.y)
                                             : rectTransform->RectIn(parentRect);
        for (const auto& graphic : object.GetComponents<Graphic>()) {
            out.push_back({graphic, rect, graphic->GetColor().a * effect.Alpha, canvasSize,
                           effect.Interactable, effect.BlocksRaycasts});
        }
    }
    for (std::size_t i = 0; i < object.ChildCount(); ++i) {
        Visit(object.ChildAt(i), rect, canvasSize, effect, out);
    }
}

// The control that receives a pointer on the graphic: the first Selectable on its object or above.
Ref<Selectable> ControlOf(Graphic& graphic) {
    for (SceneObject* at = &graphic.Object(); at; at = at->Parent().Get()) {
        if (auto control = at->GetComponent<Selectable>()) {
            return control;
        }
    }
    return {};
}

// How far the point is from the rectangle, when the rectangle grown to `minimum` each way around
// its centre contains it; infinity when it does not.
float GrownDistance(const Rect& rect, Vector2 point, float minimum) {
    const Vector2 center = rect.Center();
    const float dx = std::abs(point.x - center.x);
    const float dy = std::abs(point.y - center.y);
    if (dx > std::max(rect.width, minimum) * 0.5f || dy > std::max(rect.height, minimum) * 0.5f) {
        return std::numeric_limits<float>::infinity();
    }
    return std::hypot(std::max(0.0f, dx - rect.width * 0.5f), std::max(0.0f, dy - rect.height * 0.5f));
}

} // namespace

std::vector<UiElement> UiRaycaster::Collect(Engine& engine) {
    std::vector<Root> roots;
    SceneManager& scenes = engine.Scenes();
    for (int s = 0; s < scenes.SceneCount(); ++s) {
        for (const auto& root : scenes.GetSceneAt(s).RootObjects()) {
            if (SceneObject* object = root.Get()) {
                auto canvas = object->GetComponent<Canvas>();
                // A root without a Canvas counts as 0, so it draws after roots with a negative
                // order and before those with a positive one.
                roots.push_back({object, canvas ? canvas->SortingOrder() : 0});
            }
        }
    }
    std::stable_sort(roots.begin(), roots.end(),
                     [](const Root& a, const Root& b) { return a.SortingOrder < b.SortingOrder; });
    std::vector<UiElement> elements;
    for (const Root& root : roots) {
        auto canvas = root.Object->GetComponent<Canvas>();
        const Vector2 size = canvas ? canvas->ReferenceResolution() : Canvas::DefaultReferenceResolution;
        Visit(*root.Object, Rect(0.0f, 0.0f, size.x, size.y), size, CanvasGroup::Effect{}, elements);
    }
    return elements;
}

UiHit UiRaycaster::Raycast(Engine& engine, Vector2 point, float minimumTargetSize) {
    const std::vector<UiElement> elements = Collect(engine);
    UiHit nearest;
    float nearestDistance = std::numeric_limits<float>::infinity();
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        Graphic* graphic = it->Target.Get();
        if (!graphic || !graphic->RaycastTarget() || !it->BlocksRaycasts) {
            continue;
        }
        if (it->CanvasRect.Contains(point)) {
            UiHit hit{it->Target, ControlOf(*graphic)};
            return hit.Control || !nearest ? hit : nearest;
        }
        if (minimumTargetSize > 0.0f) {
            const float distance = GrownDistance(it->CanvasRect, point, minimumTargetSize);
            if (distance < nearestDistance && it->Interactable) {
                if (auto control = ControlOf(*graphic); control && control->IsInteractable()) {
                    nearest = UiHit{it->Target, control};
                    nearestDistance = distance;
                }
            }
        }
    }
    return nearest;
}

} // namespace Platform::Runtime
