#include "reactive/ScaleTweener.h"

#include "platform/engine/Transform.h"

namespace Tavrin::Base::Utils::RxTweener {

Platform::Rx::Observable<Platform::Rx::Unit> ScaleTweener::Play() {
    // Through the weak handle: a play subscribed elsewhere never touches a destroyed component.
    Platform::Runtime::Ref<ScaleTweener> self(*this);
    return Tween()
        .Do([self](const Platform::Runtime::Vector3& v) {
            if (auto* tweener = self.Get()) {
                tweener->Apply(v);
            }
        })
        .AsUnit();
}

void ScaleTweener::Apply(const Platform::Runtime::Vector3& v) {
    GetTransform().SetLocalScale(v);
}

void ScaleTweener::Register(Platform::Runtime::ComponentRegistry& registry) {
    registry.Register<ScaleTweener>("ScaleTweener").Base<VectorTweener>();
}

} // namespace Tavrin::Base::Utils::RxTweener
