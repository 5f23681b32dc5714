/*
 * Turns the object about its local z axis, with Play handing Apply to PlayApplying.
 */
#include "reactive/RotationTweener.h"

#include "platform/engine/Transform.h"

namespace Tavrin::Base::Utils::RxTweener {

Platform::Rx::Observable<Platform::Rx::Unit> RotationTweener::Play() {
    return PlayApplying(*this, &RotationTweener::Apply);
}

void RotationTweener::Apply(const float& v) {
    auto& transform = GetTransform();
    // Read again for each value, so x and y come from the current rotation and not from the start
    // of the play.
    const auto angles = transform.LocalEulerAngles();
    transform.SetLocalRotation(Platform::Runtime::Quaternion::Euler(angles.x, angles.y, v));
}

void RotationTweener::Register(Platform::Runtime::ComponentRegistry& registry) {
    registry.Register<RotationTweener>("RotationTweener").Base<FloatTweener>();
}

} // namespace Tavrin::Base::Utils::RxTweener
