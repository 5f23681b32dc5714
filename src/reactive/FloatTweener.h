#pragma once

#include "reactive/Tweener.h"

namespace Tavrin::Base::Utils::RxTweener {

// Animates one number of its object.
class FloatTweener : public Tweener<float> {
public:
    FloatTweener() : Tweener(0.0f, 1.0f) {}

    static void Register(Platform::Runtime::ComponentRegistry& registry);
};

} // namespace Tavrin::Base::Utils::RxTweener
