#pragma once

#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::Runtime {

class Engine;

// A loaded scene: owns its objects. Lives until a single-mode load replaces it (or the engine
// ends); its objects are destroyed with it.
class Scene {
public:
    class Key {
        friend class EngineInternals;
        friend class SceneManager;
        Key() = default;
    };
    Scene(Key, Engine& engine, std::string name, int buildIndex);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return name; }
    // Index in the build list, -1 for a scene made at run time.
    int BuildIndex() const { return buildIndex; }
    bool IsLoaded() const { return loaded; }

    std::vector<Ref<SceneObject>> RootObjects() const;
    std::size_t ObjectCount() const { return objects.size(); }
    // "Root/Child" path, or the first object of that name (active or not).
    Ref<SceneObject> FindObject(std::string_view nameOrPath) const;

    // Every live object in hierarchy order (roots in order, each followed by its descendants).
    template <class F>
    void ForEachObject(F&& visit) const {
        for (auto* root : roots) {
            Visit(*root, visit);
        }
    }

private:
    friend class Engine;
    friend class EngineInternals;
    friend class SceneObject;
    friend class SceneManager;

    template <class F>
    static void Visit(SceneObject& object, F& visit) {
        visit(object);
        for (std::size_t i = 0; i < object.ChildCount(); ++i) {
            Visit(object.ChildAt(i), visit);
        }
    }

    Engine* engine;
    std::string name;
    int buildIndex;
    bool loaded = false;
    std::vector<std::unique_ptr<SceneObject>> objects;
    std::vector<SceneObject*> roots;
};

} // namespace Platform::Runtime
