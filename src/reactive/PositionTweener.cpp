#include "reactive/PositionTweener.h"

#include "platform/engine/Transform.h"

namespace Tavrin::Base::Utils::RxTweener {

Platform::Rx::Observable<Platform::Rx::Unit> PositionTweener::Play() {
    // Through the weak handle: a play subscribed elsewhere never touches a destroyed component.
    Platform::Runtime::Ref<PositionTweener> self(*this);
    return Tween()
        .Do([self](const Platform::Runtime::Vector3& v) {
            if (auto* tweener = self.Get()) {
                tweener->Apply(v);
            }
        })
        .AsUnit();
}

void PositionTweener::Apply(const Platform::Runtime::Vector3& v) {
    GetTransform().SetLocalPosition(v);
}

void PositionTweener::Register(Platform::Runtime::ComponentRegistry& registry) {
    registry.Register<PositionTweener>("PositionTweener").Base<VectorTweener>();
}

} // namespace Tavrin::Base::Utils::RxTweener
