/*
 * Holds the lookup side of a scene, handing out weak Refs and passing over objects that are being
 * destroyed.
 */
#include "platform/engine/Scene.h"

namespace Platform::Runtime {

Scene::Scene(Key, Engine& engine_, std::string name_, int buildIndex_)
    : engine(&engine_), name(std::move(name_)), buildIndex(buildIndex_) {}

Scene::~Scene() = default;

std::vector<Ref<SceneObject>> Scene::RootObjects() const {
    std::vector<Ref<SceneObject>> result;
    for (auto* root : roots) {
        if (!root->IsDestroying()) {
            result.emplace_back(root);
        }
    }
    return result;
}

Ref<SceneObject> Scene::FindObject(std::string_view nameOrPath) const {
    if (nameOrPath.find('/') != std::string_view::npos) {
        auto slash = nameOrPath.find('/');
        auto first = nameOrPath.substr(0, slash);
        for (auto* root : roots) {
            // Roots may share a name, so the search goes on to the next root when this one lacks
            // the rest of the path. For "Door/Handle", first is "Door" and "Handle" goes to
            // FindChild.
            if (root->Name() == first && !root->IsDestroying()) {
                if (auto found = root->FindChild(nameOrPath.substr(slash + 1))) {
                    return found;
                }
            }
        }
        return {};
    }
    Ref<SceneObject> found;
    ForEachObject([&](SceneObject& o) {
        // The walk can't be stopped early, so !found keeps the first match in hierarchy order.
        if (!found && !o.IsDestroying() && o.Name() == nameOrPath) {
            found = Ref<SceneObject>(o);
        }
    });
    return found;
}

} // namespace Platform::Runtime
