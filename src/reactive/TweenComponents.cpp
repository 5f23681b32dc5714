/*
 * Registers the tweener types in one fixed order, bases ahead of the types built on them.
 */
#include "reactive/TweenComponents.h"

#include "reactive/AlphaTweener.h"
#include "reactive/CanvasGroupTweener.h"
#include "reactive/ColorTweener.h"
#include "reactive/FloatTweener.h"
#include "reactive/PositionTweener.h"
#include "reactive/RotationTweener.h"
#include "reactive/ScaleTweener.h"
#include "reactive/UIColorTweener.h"
#include "reactive/VectorTweener.h"

namespace Tavrin::Base::Utils::RxTweener {

void RegisterTweenComponents(Platform::Runtime::ComponentRegistry& registry) {
    // Bases first: the concrete types take their fields over.
    FloatTweener::Register(registry);
    VectorTweener::Register(registry);
    ColorTweener::Register(registry);
    AlphaTweener::Register(registry);
    CanvasGroupTweener::Register(registry);
    RotationTweener::Register(registry);
    PositionTweener::Register(registry);
    // ScaleTweener names VectorTweener as its base and UIColorTweener names ColorTweener, so both
    // must stay below those calls. A new component belongs after its base in the same way.
    ScaleTweener::Register(registry);
    UIColorTweener::Register(registry);
}

} // namespace Tavrin::Base::Utils::RxTweener
