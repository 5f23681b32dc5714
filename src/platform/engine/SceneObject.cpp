/*
 * Keeps an object's place in the scene tree and its activity flags in step with the components it
 * owns. Components enter through Attach, and changes of activity or parent run in two phases:
 * UpdateActiveInHierarchy first settles the flags of the whole subtree, then NotifyActivity calls
 * the hooks. Creation still pending runs after those hooks. Scenes own the objects, while parent,
 * children and roots are plain pointers, so a move between scenes has to transfer ownership as
 * well as links.
 */
#include "platform/engine/SceneObject.h"

#include "platform/engine/Engine.h"
#include "platform/engine/EngineInternals.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Transform.h"

#include <algorithm>

namespace Platform::Runtime {

SceneObject::SceneObject(Key, Engine& engine_, Scene& scene_, std::string name_)
    : engine(&engine_), scene(&scene_), name(std::move(name_)) {}

SceneObject::~SceneObject() = default;

Ref<SceneObject> SceneObject::Create(std::string name) {
    return Engine::Current().CreateObject(std::move(name));
}

// The unchecked cast relies on slot 0 holding a Transform; Attach keeps that true by putting a
// replacement into the same slot. The list must not be empty.
Transform& SceneObject::GetTransform() const {
    return static_cast<Transform&>(*components.front());
}

Component& SceneObject::Attach(std::unique_ptr<Component> component, bool isTransform) {
    Component& added = *component;
    // Owner and activity are set before registration and creation, so code run from there already
    // sees the object it belongs to.
    added.owner = this;
    added.ownerActive = activeInHierarchy;
    if (isTransform && !components.empty()) {
        // The new transform takes over the pose; the old one is retired at the end of the frame.
        auto& old = static_cast<Transform&>(*components.front());
        old.CopyPoseTo(static_cast<Transform&>(added));
        std::unique_ptr<Component> retired = std::move(components.front());
        components.front() = std::move(component);
        EngineInternals::Retire(*engine, std::move(retired));
    } else {
        components.push_back(std::move(component));
    }
    EngineInternals::RegisterComponent(*engine, added);
    // During construction creation is held back, and on an inactive object it waits for activation
    // through SetActive or SetParent.
    if (activeInHierarchy && !EngineInternals::IsConstructing(*this)) {
        EngineInternals::RunCreate(*engine, added);
    }
    return added;
}

void SceneObject::SetActive(bool active) {
    if (activeSelf == active) {
        return;
    }
    activeSelf = active;
    bool parentActive = parent ? parent->activeInHierarchy : true;
    // Refs rather than pointers, because a hook may destroy a component that is still waiting in
    // the list.
    std::vector<std::pair<Ref<Component>, bool>> changes;
    UpdateActiveInHierarchy(parentActive, &changes);
    NotifyActivity(changes);
    // Tested again after the hooks, since one of them may have switched this object off.
    if (activeInHierarchy && !EngineInternals::IsConstructing(*this)) {
        EngineInternals::RunPendingCreates(*engine, *this);
    }
}

void SceneObject::UpdateActiveInHierarchy(bool parentActive,
                                          std::vector<std::pair<Ref<Component>, bool>>* changes) {
    bool was = activeInHierarchy;
    activeInHierarchy = parentActive && activeSelf;
    if (!was && activeInHierarchy) {
        EngineInternals::NoteActivated(*engine);
    }
    for (auto& component : components) {
        component->ownerActive = activeInHierarchy;
        // Components that were never created, or that failed, get the new flag but no hook call.
        if (changes && was != activeInHierarchy && component->created && !component->failed) {
            changes->emplace_back(component.get(), activeInHierarchy);
        }
    }
    // A child's own flag is left alone: with the parent off, a child with activeSelf true becomes
    // inactive, and it returns when the parent does.
    for (auto* child : children) {
        child->UpdateActiveInHierarchy(activeInHierarchy, changes);
    }
}

void SceneObject::NotifyActivity(std::vector<std::pair<Ref<Component>, bool>>& changes) {
    for (auto& [ref, enabled] : changes) {
        Component* c = ref.Get();
        // Skip what a previous hook changed back or destroyed.
        if (!c || c->ownerActive != enabled) {
            continue;
        }
        // Caught per component, so one throwing hook does not keep the rest from being notified.
        try {
            if (enabled) {
                c->OnEnable();
            } else {
                c->OnDisable();
            }
        } catch (...) {
            EngineInternals::ReportException(enabled ? "OnEnable" : "OnDisable", std::current_exception(), c);
        }
    }
}

void SceneObject::SetParent(SceneObject* newParent) {
    if (newParent == parent) {
        return;
    }
    // Refuse cycles: an object cannot go below itself.
    for (auto* p = newParent; p; p = p->parent) {
        if (p == this) {
            return;
        }
    }
    // Chosen while parent and scene still hold their old values; both may change below.
    auto& oldSiblings = parent ? parent->children : scene->roots;
    std::erase(oldSiblings, this);
    if (newParent && newParent->scene != scene) {
        // Ownership moves to the parent's scene with the whole subtree.
        std::vector<SceneObject*> subtree;
        std::vector<SceneObject*> stack{this};
        while (!stack.empty()) {
            auto* o = stack.back();
            stack.pop_back();
            subtree.push_back(o);
            stack.insert(stack.end(), o->children.begin(), o->children.end());
        }
        Scene* from = scene;
        // Each object is looked up in the old scene's list, its unique_ptr is moved across, and
        // the emptied slot is erased.
        for (auto* o : subtree) {
            auto it = std::find_if(from->objects.begin(), from->objects.end(),
                                   [o](const std::unique_ptr<SceneObject>& p) { return p.get() == o; });
            if (it != from->objects.end()) {
                newParent->scene->objects.push_back(std::move(*it));
                from->objects.erase(it);
            }
            o->scene = newParent->scene;
        }
    }
    // With a null parent the scene is unchanged, so the object joins the roots of the scene it is
    // already in.
    parent = newParent;
    (newParent ? newParent->children : scene->roots).push_back(this);
    bool wasActive = activeInHierarchy;
    std::vector<std::pair<Ref<Component>, bool>> changes;
    UpdateActiveInHierarchy(parent ? parent->activeInHierarchy : true, &changes);
    NotifyActivity(changes);
    if (!wasActive && activeInHierarchy && !EngineInternals::IsConstructing(*this)) {
        EngineInternals::RunPendingCreates(*engine, *this);
    }
}

// Takes one name per turn: "A/B" looks for A, then for B among A's children. The first match among
// siblings wins, without backtracking, and an empty path gives this object itself.
Ref<SceneObject> SceneObject::FindChild(std::string_view path) const {
    const SceneObject* current = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        const SceneObject* next = nullptr;
        for (auto* child : current->children) {
            if (child->name == part && !child->destroying) {
                next = child;
                break;
            }
        }
        if (!next) {
            return {};
        }
        current = next;
    }
    return Ref<SceneObject>(const_cast<SceneObject*>(current));
}

void SceneObject::Destroy() {
    if (!destroying && IsAlive()) {
        EngineInternals::QueueDestroy(*engine, *this);
    }
}

// Empty callbacks are dropped here, so the stored list holds only callable ones.
void SceneObject::AddDestroyCallback(std::function<void()> callback) {
    if (!callback) {
        return;
    }
    if (!IsAlive()) {
        callback();
        return;
    }
    destroyCallbacks.push_back(std::move(callback));
}

} // namespace Platform::Runtime
