/*
 * Registers FloatTweener by name and passes that registration to TweenFields, as ColorTweener
 * does.
 */
#include "reactive/FloatTweener.h"

#include "reactive/TweenFields.h"

namespace Tavrin::Base::Utils::RxTweener {

void FloatTweener::Register(Platform::Runtime::ComponentRegistry& registry) {
    TweenFields::Register(registry.Register<FloatTweener>("FloatTweener"));
}

} // namespace Tavrin::Base::Utils::RxTweener
