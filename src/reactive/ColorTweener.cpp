/*
 * Registers ColorTweener by name and passes that registration to TweenFields, as FloatTweener
 * does.
 */
#include "reactive/ColorTweener.h"

#include "reactive/TweenFields.h"

namespace Tavrin::Base::Utils::RxTweener {

void ColorTweener::Register(Platform::Runtime::ComponentRegistry& registry) {
    TweenFields::Register(registry.Register<ColorTweener>("ColorTweener"));
}

} // namespace Tavrin::Base::Utils::RxTweener
