#pragma once

#include "platform/engine/Component.h"
#include "platform/rx/Disposable.h"

namespace Tavrin::Soundboard::Framework {

// Ends the subscription when the component's object is destroyed.
inline void AddTo(const Platform::Rx::Disposable& subscription, const Platform::Runtime::Component& owner) {
    owner.Object().AddDestroyCallback([subscription] { subscription.Dispose(); });
}

} // namespace Tavrin::Soundboard::Framework
