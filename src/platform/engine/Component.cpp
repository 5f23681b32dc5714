/*
 * Forwards a component's calls to its owning object and to the engine behind it, reaching both
 * through the owner pointer, which is null until the component is attached.
 */
#include "platform/engine/Component.h"

#include "platform/engine/EngineInternals.h"

#include <stdexcept>

namespace Platform::Runtime {

Component::~Component() = default;

SceneObject& Component::Object() const {
    if (!owner) {
        throw std::logic_error(
            "The component is not attached to an object yet (use OnCreate, not the constructor).");
    }
    return *owner;
}

Transform& Component::GetTransform() const {
    return Object().GetTransform();
}

const std::string& Component::Name() const {
    return Object().Name();
}

// Without an owner the answer is false, where Object() would throw.
bool Component::IsActiveInHierarchy() const {
    return owner && owner->ActiveInHierarchy();
}

RoutineId Component::StartRoutine(Routine routine) {
    return EngineInternals::StartOwned(Object().GetEngine(), std::move(routine), owner, this);
}

void Component::StopRoutine(RoutineId id) {
    Object().GetEngine().StopRoutine(id);
}

void Component::StopAllRoutines() {
    EngineInternals::StopRoutinesOf(Object().GetEngine(), *this);
}

// Only queues the component; once destroying is set, a further call does nothing.
void Component::Destroy() {
    if (owner && !destroying) {
        EngineInternals::QueueDestroy(owner->GetEngine(), *this);
    }
}

} // namespace Platform::Runtime
