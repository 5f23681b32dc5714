#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/EngineObject.h"
#include "platform/engine/Ref.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Platform::Runtime {

class Engine;
class Scene;
class Transform;

// A named object of a scene: active flag, parent/children, components (owned here; the first is
// always its Transform). Create with Engine::CreateObject or SceneObject::Create; destroy with
// Destroy() (deferred to the end of the frame; children go with it).
class SceneObject final : public EngineObject {
public:
    // Only the engine makes objects.
    class Key {
        friend class EngineInternals;
        Key() = default;
    };
    SceneObject(Key, Engine& engine, Scene& scene, std::string name);
    ~SceneObject() override;

    // Creates an object in the active scene of the current engine.
    static Ref<SceneObject> Create(std::string name);

    const std::string& Name() const { return name; }
    void SetName(std::string value) { name = std::move(value); }

    bool ActiveSelf() const { return activeSelf; }
    // Active itself and every ancestor active.
    bool ActiveInHierarchy() const { return activeInHierarchy; }
    // Activating runs the pending OnCreate of components that never ran it.
    void SetActive(bool active);

    Transform& GetTransform() const;
    Scene& GetScene() const { return *scene; }
    Engine& GetEngine() const { return *engine; }

    // Adds a component constructed with the arguments. A component deriving from Transform replaces
    // the object's transform (keeping parent, children and the local pose it had).
    template <class T, class... Args>
    Ref<T> AddComponent(Args&&... args);
    // First component that is a T, or empty (one marked for destruction counts until frame end).
    template <class T>
    Ref<T> GetComponent() const;
    template <class T>
    std::vector<Ref<T>> GetComponents() const;
    // Searches this object and its descendants, depth first.
    template <class T>
    Ref<T> GetComponentInChildren(bool includeInactive = false) const;

    std::size_t ComponentCount() const { return components.size(); }
    Component& ComponentAt(std::size_t index) const { return *components[index]; }

    Ref<SceneObject> Parent() const { return Ref<SceneObject>(parent); }
    // Null makes it a root object of its current scene; a parent in another scene moves it there.
    void SetParent(SceneObject* newParent);
    void SetParent(const Ref<SceneObject>& newParent) { SetParent(newParent.Get()); }
    std::size_t ChildCount() const { return children.size(); }
    SceneObject& ChildAt(std::size_t index) const { return *children[index]; }
    // "Child/Grandchild" path below this object, or empty.
    Ref<SceneObject> FindChild(std::string_view path) const;

    // Deferred: the object, its children and their components are destroyed at the end of the
    // frame; Refs to them stay true until then.
    void Destroy();
    bool IsDestroying() const { return destroying; }

    // Runs when the object is destroyed, after its components' OnDestroy (subscriptions tied to the
    // object's lifetime use this). Runs at once if the object is already dead.
    void AddDestroyCallback(std::function<void()> callback);

private:
    friend class Engine;
    friend class EngineInternals;
    friend class Scene;
    friend class Component;

    Component& Attach(std::unique_ptr<Component> component, bool isTransform);
    // Collects the created components whose activity changed (true: now active).
    void UpdateActiveInHierarchy(bool parentActive, std::vector<std::pair<Ref<Component>, bool>>* changes);
    static void NotifyActivity(std::vector<std::pair<Ref<Component>, bool>>& changes);

    Engine* engine;
    Scene* scene;
    std::string name;
    bool activeSelf = true;
    bool activeInHierarchy = true;
    bool destroying = false;
    bool constructing = false;
    SceneObject* parent = nullptr;
    std::vector<SceneObject*> children;
    std::vector<std::unique_ptr<Component>> components;
    std::vector<std::function<void()>> destroyCallbacks;
};

template <class T, class... Args>
Ref<T> SceneObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from Component");
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T& added = *component;
    Attach(std::move(component), std::is_base_of_v<Transform, T>);
    return Ref<T>(added);
}

template <class T>
Ref<T> SceneObject::GetComponent() const {
    for (const auto& component : components) {
        if (auto* typed = dynamic_cast<T*>(component.get())) {
            return Ref<T>(typed);
        }
    }
    return {};
}

template <class T>
std::vector<Ref<T>> SceneObject::GetComponents() const {
    std::vector<Ref<T>> found;
    for (const auto& component : components) {
        if (auto* typed = dynamic_cast<T*>(component.get())) {
            found.emplace_back(typed);
        }
    }
    return found;
}

template <class T>
Ref<T> SceneObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy) {
        return {};
    }
    if (auto own = GetComponent<T>()) {
        return own;
    }
    for (auto* child : children) {
        if (auto found = child->GetComponentInChildren<T>(includeInactive)) {
            return found;
        }
    }
    return {};
}

template <class T>
Ref<T> Component::GetComponent() const {
    return Object().template GetComponent<T>();
}

template <class T, class... Args>
Ref<T> Component::AddComponent(Args&&... args) {
    return Object().template AddComponent<T>(std::forward<Args>(args)...);
}

} // namespace Platform::Runtime

#include "platform/engine/Transform.h"
