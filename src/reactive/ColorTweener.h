#pragma once

#include "reactive/Tweener.h"

namespace Tavrin::Base::Utils::RxTweener {

// Animates a colour (channels never clamped) of its object.
class ColorTweener : public Tweener<Platform::Runtime::Color> {
public:
    ColorTweener() : Tweener({0.8f, 0.2f, 0.2f, 1.0f}, {0.2f, 0.5f, 0.8f, 1.0f}) {}

    static void Register(Platform::Runtime::ComponentRegistry& registry);
};

} // namespace Tavrin::Base::Utils::RxTweener
