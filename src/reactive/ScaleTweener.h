/*
 * Declares a VectorTweener that supplies just the last step, writing the tweened vector, while
 * fields and timing come from its bases.
 */
#pragma once

#include "reactive/VectorTweener.h"

namespace Tavrin::Base::Utils::RxTweener {

// Sets the local scale.
class ScaleTweener : public VectorTweener {
public:
    Platform::Rx::Observable<Platform::Rx::Unit> Play() override;

    static void Register(Platform::Runtime::ComponentRegistry& registry);

private:
    void Apply(const Platform::Runtime::Vector3& v);
};

} // namespace Tavrin::Base::Utils::RxTweener
