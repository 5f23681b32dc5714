/*
 * Works out how nested groups fade and lock an object. EffectOn climbs from the object to its
 * root, then folds the levels back down through Combine, which also serves a caller that already
 * holds the parent's effect.
 */
#include "platform/engine/ui/CanvasGroup.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/SceneObject.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Platform::Runtime {

void CanvasGroup::SetAlpha(float value) {
    // std::clamp would let NaN through, and it would then spread into every product taken in
    // Combine.
    if (!std::isnan(value)) {
        alpha = std::clamp(value, 0.0f, 1.0f);
    }
}

CanvasGroup::Effect CanvasGroup::Combine(const Effect& parent, const SceneObject& object) {
    Effect effect = parent;
    for (const auto& group : object.GetComponents<CanvasGroup>()) {
        if (group->ignoreParentGroups) {
            // Drops what came from above, and from groups earlier on this same object.
            effect = Effect{};
        }
        // A parent effect of 0.5 and a group at 0.5 give 0.25.
        effect.Alpha *= group->alpha;
        effect.Interactable = effect.Interactable && group->interactable;
        effect.BlocksRaycasts = effect.BlocksRaycasts && group->blocksRaycasts;
    }
    return effect;
}

CanvasGroup::Effect CanvasGroup::EffectOn(const SceneObject& object) {
    std::vector<const SceneObject*> chain;
    for (const SceneObject* at = &object; at; at = at->Parent().Get()) {
        chain.push_back(at);
    }
    Effect effect;
    // Root first, because a group that ignores its parents must discard only what lies above it.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        effect = Combine(effect, **it);
    }
    return effect;
}

void CanvasGroup::Register(ComponentRegistry& registry) {
    registry.Register<CanvasGroup>("CanvasGroup")
        .Setter<float>("alpha", [](CanvasGroup& g, float v) { g.SetAlpha(v); })
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

} // namespace Platform::Runtime
