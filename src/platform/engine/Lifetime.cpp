/*
 * Disposes a subscription from its object's destroy callback; the component and reference
 * overloads end in the SceneObject one.
 */
#include "platform/engine/Lifetime.h"

namespace Platform::Runtime {

Rx::Disposable AddTo(Rx::Disposable subscription, SceneObject& object) {
    // Captured by copy, because the same handle also goes back to the caller.
    object.AddDestroyCallback([subscription]() mutable { subscription.Dispose(); });
    return subscription;
}

Rx::Disposable AddTo(Rx::Disposable subscription, const Component& component) {
    return AddTo(std::move(subscription), component.Object());
}

Rx::Disposable AddTo(Rx::Disposable subscription, const Ref<SceneObject>& object) {
    if (SceneObject* o = object.Get()) {
        return AddTo(std::move(subscription), *o);
    }
    subscription.Dispose();
    return subscription;
}

} // namespace Platform::Runtime
