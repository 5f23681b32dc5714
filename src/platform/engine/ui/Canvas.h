#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Vector2.h"

namespace Platform::Runtime {

class ComponentRegistry;

// The root of a UI tree. Layout happens in a portrait reference canvas (ReferenceResolution
// units, 1080 x 1920 by default) that the front end scales to its window. Root objects without a
// Canvas are laid out in the default reference canvas at sorting order 0.
//
// Scene fields: "referenceResolution" [w, h], "sortingOrder" (higher draws on top).
class Canvas : public Component {
public:
    static constexpr Vector2 DefaultReferenceResolution{1080.0f, 1920.0f};

    Vector2 ReferenceResolution() const { return referenceResolution; }
    // Non-positive or non-finite sizes are ignored.
    void SetReferenceResolution(Vector2 value);
    int SortingOrder() const { return sortingOrder; }
    void SetSortingOrder(int value) { sortingOrder = value; }

    static void Register(ComponentRegistry& registry);

private:
    Vector2 referenceResolution = DefaultReferenceResolution;
    int sortingOrder = 0;
};

} // namespace Platform::Runtime
