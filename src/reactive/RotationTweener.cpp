#include "reactive/RotationTweener.h"

#include "platform/engine/Transform.h"

namespace Tavrin::Base::Utils::RxTweener {

Platform::Rx::Observable<Platform::Rx::Unit> RotationTweener::Play() {
    // Through the weak handle: a play subscribed elsewhere never touches a destroyed component.
    Platform::Runtime::Ref<RotationTweener> self(*this);
    return Tween()
        .Do([self](const float& v) {
            if (auto* tweener = self.Get()) {
                tweener->Apply(v);
            }
        })
        .AsUnit();
}

void RotationTweener::Apply(const float& v) {
    auto& transform = GetTransform();
    const auto angles = transform.LocalEulerAngles();
    transform.SetLocalRotation(Platform::Runtime::Quaternion::Euler(angles.x, angles.y, v));
}

void RotationTweener::Register(Platform::Runtime::ComponentRegistry& registry) {
    registry.Register<RotationTweener>("RotationTweener").Base<FloatTweener>();
}

} // namespace Tavrin::Base::Utils::RxTweener
