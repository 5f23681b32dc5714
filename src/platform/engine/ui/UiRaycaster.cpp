/*
 * Flattens the UI trees of the loaded scenes into one back-to-front list and answers hit tests
 * from it. Collect sorts the root objects, then Visit walks each tree and hands the rectangle and
 * the canvas group effect down from parent to child. Raycast builds the list anew on each call and
 * searches it from the end, so what is drawn last is hit first.
 */
#include "platform/engine/ui/UiRaycaster.h"

#include "platform/engine/Engine.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/CanvasGroup.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Selectable.h"

#include <algorithm>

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

UiHit UiRaycaster::Raycast(Engine& engine, Vector2 point) {
    const std::vector<UiElement> elements = Collect(engine);
    // An element that fails a test lets the point through to the one behind it.
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        Graphic* graphic = it->Target.Get();
        if (!graphic || !graphic->RaycastTarget() || !it->BlocksRaycasts || !it->CanvasRect.Contains(point)) {
            continue;
        }
        UiHit hit;
        hit.Target = it->Target;
        // When no ancestor has a Selectable, Control stays empty but the hit is still returned, so
        // a plain graphic also shields what lies below it.
        for (SceneObject* at = &graphic->Object(); at; at = at->Parent().Get()) {
            if (auto control = at->GetComponent<Selectable>()) {
                hit.Control = control;
                break;
            }
        }
        return hit;
    }
    return {};
}

} // namespace Platform::Runtime
