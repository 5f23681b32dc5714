#pragma once

#include "reactive/Tweener.h"

namespace Tavrin::Base::Utils::RxTweener {

// Animates a three-component vector of its object.
class VectorTweener : public Tweener<Platform::Runtime::Vector3> {
public:
    VectorTweener() : Tweener({1.0f, 1.0f, 1.0f}, {1.5f, 1.5f, 1.5f}) {}

    static void Register(Platform::Runtime::ComponentRegistry& registry);
};

} // namespace Tavrin::Base::Utils::RxTweener
