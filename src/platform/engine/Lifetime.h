#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"
#include "platform/rx/Disposable.h"

namespace Platform::Runtime {

// Ties a subscription to a scene object's lifetime: it is disposed when the object is destroyed
// (end of that frame, after OnDestroy), or at once if the object is already gone. A component
// ties it to its object. Returns the subscription. Main thread.
Rx::Disposable AddTo(Rx::Disposable subscription, SceneObject& object);
Rx::Disposable AddTo(Rx::Disposable subscription, const Component& component);
Rx::Disposable AddTo(Rx::Disposable subscription, const Ref<SceneObject>& object);

} // namespace Platform::Runtime
