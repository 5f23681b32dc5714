#pragma once

#include "platform/engine/Component.h"

namespace Platform::Runtime {

class ComponentRegistry;
class SceneObject;

// Fades and locks a UI subtree: the alpha multiplies every graphic below it, `Interactable` false
// makes every control below it refuse input, `BlocksRaycasts` false lets hit tests pass through
// its graphics. Groups nest (alphas multiply, any false wins) up to a group that ignores its
// parents. Only groups on objects active in the hierarchy count.
//
// Scene fields: "alpha", "interactable", "blocksRaycasts", "ignoreParentGroups".
class CanvasGroup : public Component {
public:
    float Alpha() const { return alpha; }
    // Clamped to 0..1; NaN is ignored.
    void SetAlpha(float value);
    bool Interactable() const { return interactable; }
    void SetInteractable(bool value) { interactable = value; }
    bool BlocksRaycasts() const { return blocksRaycasts; }
    void SetBlocksRaycasts(bool value) { blocksRaycasts = value; }
    bool IgnoreParentGroups() const { return ignoreParentGroups; }
    void SetIgnoreParentGroups(bool value) { ignoreParentGroups = value; }

    // What the groups on the object and its ancestors add up to.
    struct Effect {
        float Alpha = 1.0f;
        bool Interactable = true;
        bool BlocksRaycasts = true;
    };
    static Effect EffectOn(const SceneObject& object);
    // One more level: the effect of an object whose parent's effect is `parent`.
    static Effect Combine(const Effect& parent, const SceneObject& object);

    static void Register(ComponentRegistry& registry);

private:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;
};

} // namespace Platform::Runtime
