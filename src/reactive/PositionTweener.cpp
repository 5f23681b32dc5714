/*
 * Moves the object by writing each tweened vector to its transform as the local position, which is
 * relative to the parent, with Play handing Apply to PlayApplying.
 */
#include "reactive/PositionTweener.h"

#include "platform/engine/Transform.h"

namespace Tavrin::Base::Utils::RxTweener {

Platform::Rx::Observable<Platform::Rx::Unit> PositionTweener::Play() {
    return PlayApplying(*this, &PositionTweener::Apply);
}

void PositionTweener::Apply(const Platform::Runtime::Vector3& v) {
    GetTransform().SetLocalPosition(v);
}

void PositionTweener::Register(Platform::Runtime::ComponentRegistry& registry) {
    registry.Register<PositionTweener>("PositionTweener").Base<VectorTweener>();
}

} // namespace Tavrin::Base::Utils::RxTweener
