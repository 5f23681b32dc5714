/*
 * Registers VectorTweener as a component under its own name and lets TweenFields complete that
 * registration.
 */
#include "reactive/VectorTweener.h"

#include "reactive/TweenFields.h"

namespace Tavrin::Base::Utils::RxTweener {

void VectorTweener::Register(Platform::Runtime::ComponentRegistry& registry) {
    TweenFields::Register(registry.Register<VectorTweener>("VectorTweener"));
}

} // namespace Tavrin::Base::Utils::RxTweener
