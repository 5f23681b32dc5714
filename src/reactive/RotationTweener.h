#pragma once

#include "reactive/FloatTweener.h"

namespace Tavrin::Base::Utils::RxTweener {

// Sets the z angle (degrees) of the local rotation; x and y stay as they are.
class RotationTweener : public FloatTweener {
public:
    Platform::Rx::Observable<Platform::Rx::Unit> Play() override;

    static void Register(Platform::Runtime::ComponentRegistry& registry);

private:
    void Apply(const float& v);
};

} // namespace Tavrin::Base::Utils::RxTweener
