/*
 * Hands each vector of the inherited tween to the transform's local scale, through the weak handle
 * that PlayApplying holds, and registers the type with VectorTweener as its base.
 */
#include "reactive/ScaleTweener.h"

#include "platform/engine/Transform.h"

namespace Tavrin::Base::Utils::RxTweener {

Platform::Rx::Observable<Platform::Rx::Unit> ScaleTweener::Play() {
    return PlayApplying(*this, &ScaleTweener::Apply);
}

void ScaleTweener::Apply(const Platform::Runtime::Vector3& v) {
    GetTransform().SetLocalScale(v);
}

void ScaleTweener::Register(Platform::Runtime::ComponentRegistry& registry) {
    registry.Register<ScaleTweener>("ScaleTweener").Base<VectorTweener>();
}

} // namespace Tavrin::Base::Utils::RxTweener
