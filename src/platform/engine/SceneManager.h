#pragma once

#include "platform/engine/AsyncOperation.h"
#include "platform/engine/Scene.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::Runtime {

enum class LoadSceneMode { Single, Additive };

// Scenes by name from <scenes dir>/<name>.scene.json; only names in the build list may load. The
// build list comes from SetBuildList or, when none was set, from <scenes dir>/build.json
// {"scenes": ["appbase", ...]} (read on first use).
//
// Scene file:
//   {"objects": [
//     {"name": "Canvas", "id": "canvas", "active": true,
//      "components": [
//        {"type": "Transform", "fields": {"localPosition": [0, 1, 0]}},
//        {"type": "LoaderView", "id": "loader", "fields": {"panel": "Canvas/Panel"}}],
//      "children": [ {"name": "Panel", "active": false} ]}]}
// - "name" (required), "id" (optional, unique in the file; objects and components share the ids),
//   "active" (default true), "components" and "children" (default none).
// - A component entry has "type" (a registered component type name), optional "id" and "fields"
//   (field name -> value as the field's codec reads it). Every object has a Transform; a
//   "Transform" entry (or a type deriving from it) sets or replaces it.
// - References (Ref<T> fields, event binding targets): "id", "Root/Child" path from the scene's
//   root, or a name unique in the file; or {"ref": one of those, "component": "TypeName"}.
//   Resolved after every object of the file exists.
// - Event bindings: see BindableEvent.h.
// Loading order: objects and components are constructed and fields set in file order, then
// references resolved, then OnCreate of each component (file order, components of inactive
// objects wait for their activation). Errors (malformed JSON, unknown type or field, bad value,
// missing reference) are logged as "Scene '<name>' (<file>): <place>: <problem>"; the rest of the
// file still loads.
class SceneManager {
public:
    explicit SceneManager(Engine& engine);
    ~SceneManager();

    // Starts a load; it completes in the scene step of the next frame (objects created, OnCreate
    // run, then the operation is done). Single mode first destroys every loaded scene. A name not
    // in the build list is refused: an error log line and an operation that is already done with
    // Error() set. A load of a scene whose file is malformed completes with Error() set and loads
    // nothing.
    std::shared_ptr<AsyncOperation> LoadScene(std::string_view name,
                                              LoadSceneMode mode = LoadSceneMode::Single);

    int SceneCount() const;
    Scene& GetSceneAt(int index) const;
    // First loaded scene of that exact name, or nullptr.
    Scene* GetSceneByName(std::string_view name) const;
    // New objects go here: the first loaded scene (one named "Untitled" is made when none is).
    Scene& ActiveScene();
    void SetActiveScene(Scene& scene);

    void SetBuildList(std::vector<std::string> names);
    const std::vector<std::string>& BuildList();
    bool IsInBuildList(std::string_view name);
    void SetScenesDirectory(std::filesystem::path directory);
    const std::filesystem::path& ScenesDirectory() const { return directory; }
    // A scene file given as text (tests); used instead of the file of that name and counted as
    // part of the build list.
    void AddSceneSource(std::string name, std::string json);

private:
    // Engine steps: finish loads requested before `frame`; unload everything (shutdown).
    void ProcessLoads(long long frame);
    void UnloadAll();

    friend class Engine;
    friend class EngineInternals;
    struct Impl;
    std::unique_ptr<Impl> impl;
    Engine& engine;
    std::filesystem::path directory;
};

} // namespace Platform::Runtime
