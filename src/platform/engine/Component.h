#pragma once

#include "platform/engine/EngineObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"

#include <string>
#include <type_traits>
#include <vector>

namespace Platform::Runtime {

class SceneObject;
class Transform;

// Behaviour attached to a scene object, which owns it. Hooks (all on the main thread; an exception
// escaping any of them is logged at error level and the frame goes on):
//   OnCreate()   once, when the component is added to an object that is active in the hierarchy
//                (for scene loads: after the whole scene is created, its fields set and references
//                resolved), else at the object's first activation. If it throws, the component gets
//                no further hooks (its set-up failed) but stays attached.
//   Start()      once, in the Start step of the first frame after OnCreate in which the object is
//                active; may be a routine (co_await inside). A plain Start returns {}.
//   Update()     every frame while the object is active in the hierarchy, after Start.
//   OnEnable()   right after OnCreate, and whenever the object becomes active in the hierarchy
//                again; OnDisable() when it stops being active, and before OnDestroy if it was.
//   OnDestroy()  when the engine destroys the component or its object (end of frame), if it was
//                created.
//   OnApplicationFocus(hasFocus), OnApplicationPause(isPaused): when the front end or a test raises
//                them, for created components of active objects.
// The constructor runs before the component is attached: use OnCreate for anything that needs
// Object(), other components or the engine.
class Component : public EngineObject {
public:
    ~Component() override;

    virtual void OnCreate() {}
    virtual Routine Start() { return {}; }
    virtual void Update() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationFocus(bool hasFocus) { (void)hasFocus; }
    virtual void OnApplicationPause(bool isPaused) { (void)isPaused; }

    SceneObject& Object() const;
    Transform& GetTransform() const;
    // The object's name.
    const std::string& Name() const;
    bool IsActiveInHierarchy() const;

    template <class T>
    Ref<T> GetComponent() const;
    template <class T, class... Args>
    Ref<T> AddComponent(Args&&... args);

    // Runs the routine at once up to its first suspension, then once per frame in the routine
    // step; it is destroyed with this component's object (or by StopRoutine).
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();

    // Removes this component at the end of the frame (its OnDestroy runs then).
    void Destroy();

    bool IsCreated() const { return created; }
    bool IsStarted() const { return started; }
    bool HasFailed() const { return failed; }
    bool IsDestroying() const { return destroying; }

protected:
    Component() = default;
    // For components with an empty Update (transforms): keeps them out of the Update step.
    void SkipUpdates() { updates = false; }

private:
    friend class SceneObject;
    friend class Engine;
    friend class EngineInternals;

    SceneObject* owner = nullptr;
    bool created = false;
    bool started = false;
    bool failed = false;
    bool destroying = false;
    bool awaitingStart = false;
    bool updates = true;
    // Mirror of the owner's ActiveInHierarchy, kept by the owner: the Update loop reads only this.
    bool ownerActive = false;
};

} // namespace Platform::Runtime

// Templates that need SceneObject are defined there.
#include "platform/engine/SceneObject.h"
