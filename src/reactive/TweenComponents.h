#pragma once

#include "platform/engine/ComponentRegistry.h"

namespace Tavrin::Base::Utils::RxTweener {

// Registers the three tweener bases and the six tween components (type names as the classes),
// with their serialised fields, so that scene files can place them. Call once after the engine's
// UI types are registered.
void RegisterTweenComponents(Platform::Runtime::ComponentRegistry& registry);

} // namespace Tavrin::Base::Utils::RxTweener
