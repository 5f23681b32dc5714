#pragma once

// Engine plumbing shared by the engine's own sources; not part of the public API.

#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"

#include <string_view>

namespace Platform::Runtime {

class EngineInternals {
public:
    // A new object owned by the scene (root unless parent is given). While `constructing` is
    // set, components added to it wait for RunPendingCreates.
    static SceneObject& NewObject(Engine& engine, Scene& scene, std::string name, SceneObject* parent);
    static void SetConstructing(SceneObject& object, bool value);
    static bool IsConstructing(const SceneObject& object);
    static void SetActiveSelfQuiet(SceneObject& object, bool active);
    static void RecomputeActive(SceneObject& object);

    static Component& AttachTo(SceneObject& object, std::unique_ptr<Component> component, bool isTransform) {
        return object.Attach(std::move(component), isTransform);
    }
    static void RegisterComponent(Engine& engine, Component& component);
    // OnCreate now; a throw is logged and marks the component failed.
    static void RunCreate(Engine& engine, Component& component);
    // OnCreate of every component of the object (and descendants) active in the hierarchy that
    // has not had it.
    static void RunPendingCreates(Engine& engine, SceneObject& object);
    static void Retire(Engine& engine, std::unique_ptr<Component> component);
    // An object became active in the hierarchy: components waiting for that get looked at again.
    static void NoteActivated(Engine& engine);

    static void QueueDestroy(Engine& engine, SceneObject& object);
    static void QueueDestroy(Engine& engine, Component& component);
    // Destroys at once (scene unloads, engine shutdown).
    static void DestroyNow(Engine& engine, SceneObject& object);
    static void DestroyScene(Engine& engine, Scene& scene);

    static void StopRoutinesOf(Engine& engine, const Component& component);
    static RoutineId StartOwned(Engine& engine, Routine routine, SceneObject* owner,
                                const Component* component);

    // Logs an exception that escaped a hook at error level with the hook and, when given, the
    // component (its type and object) or the object it ran for, so that the line says what failed.
    static void ReportException(std::string_view where, std::exception_ptr error,
                                const Component* component = nullptr, const SceneObject* object = nullptr);
};

} // namespace Platform::Runtime
