/*
 * Loads scenes from JSON in two stages: LoadScene only queues a request, and ProcessLoads carries
 * it out in a later frame. For each request the JSON is fetched and parsed, a SceneLoadContext
 * builds objects, components and fields, and deferred steps then resolve references once the
 * objects exist. Activity is computed next, and only then does OnCreate run, so that it meets a
 * finished scene. Impl holds the state shared by these steps; the build list in it is read from
 * its file on first use and then kept.
 */
#include "platform/engine/SceneManager.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineInternals.h"
#include "platform/engine/JsonDepth.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Transform.h"

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <unordered_map>

namespace Platform::Runtime {

namespace {

std::optional<std::string> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Reads one scene file into a Scene: builds objects, sets fields, then resolves references.
class SceneLoadContext final : public FieldContext {
public:
    // The context refers to scene and must not outlive it. One context serves one file, as ids and
    // names are gathered across it; file itself is only used in messages.
    SceneLoadContext(Scene& scene, std::string file) : scene(scene), file(std::move(file)) {}

    void Error(std::string_view message) override {
        std::string line = "Scene '" + scene.Name() + "' (" + file + "): ";
        if (!place.empty()) {
            line += place + ": ";
        }
        line += message;
        Log::Error(line);
    }

    void Defer(std::function<void(FieldContext&)> step) override {
        // Keeps the place current at this moment, because by the time the step runs place has
        // moved on to other objects.
        deferred.push_back({place, std::move(step)});
    }

    bool InScene() const override { return true; }

    // Looks a reference up as an id first, then as a path if it holds a slash, then as a plain
    // name, so an id hides an object of the same name. On success Object is set; Target is set too
    // when the id belongs to a component or a component type was asked for. A failure is logged
    // here and gives an empty target. It sees just what has been built so far, so field readers
    // have to defer the call until the whole file is built.
    ReferenceTarget Resolve(const nlohmann::json& reference) override {
        std::string key;
        std::string componentType;
        if (reference.is_string()) {
            key = reference.get<std::string>();
        } else if (reference.is_object() && reference.contains("ref") && reference["ref"].is_string()) {
            key = reference["ref"].get<std::string>();
            if (auto c = reference.find("component"); c != reference.end() && c->is_string()) {
                componentType = c->get<std::string>();
            }
        } else {
            Error("not a reference: " + reference.dump());
            return {};
        }
        ReferenceTarget target;
        if (auto id = ids.find(key); id != ids.end()) {
            target = id->second;
        } else if (key.find('/') != std::string::npos) {
            auto found = scene.FindObject(key);
            if (!found) {
                Error("no object at the path '" + key + "' in the scene");
                return {};
            }
            target.Object = found.Get();
        } else {
            auto range = names.equal_range(key);
            auto count = std::distance(range.first, range.second);
            if (count == 0) {
                Error("no object or id '" + key + "' in the scene");
                return {};
            }
            if (count > 1) {
                Error("the name '" + key + "' is ambiguous (" + std::to_string(count) +
                      " objects); use an id or a path");
                return {};
            }
            target.Object = range.first->second;
        }
        if (!componentType.empty()) {
            const auto* entry = ComponentRegistry::Global().Find(componentType);
            if (!entry) {
                Error("unknown component type '" + componentType + "'");
                return {};
            }
            // An id given to a component already names one exact component, so the type only
            // confirms it; other components of the object are not tried.
            if (target.Target) {
                if (!entry->IsInstance(*target.Target)) {
                    Error("'" + key + "' is not a " + componentType);
                    return {};
                }
                return target;
            }
            for (std::size_t i = 0; i < target.Object->ComponentCount(); ++i) {
                if (entry->IsInstance(target.Object->ComponentAt(i))) {
                    target.Target = &target.Object->ComponentAt(i);
                    return target;
                }
            }
            Error("object '" + target.Object->Name() + "' has no " + componentType);
            return {};
        }
        return target;
    }

    // Creates one object and then, by recursion, its children, so created lists each parent before
    // its children. An entry that is no object or has no name is logged and dropped with
    // everything under it, while its siblings still load. parentPath is empty for a root and
    // otherwise the names joined by slashes.
    void BuildObject(const nlohmann::json& entry, SceneObject* parent, Engine& engine,
                     const std::string& parentPath, std::size_t index) {
        // Used until the name is known: the third root is "objects[2]", the first child of Door is
        // "Door > children[0]". Afterwards the path, such as "Door/Handle", takes over.
        std::string here = parentPath.empty() ? "objects[" + std::to_string(index) + "]"
                                              : parentPath + " > children[" + std::to_string(index) + "]";
        place = here;
        if (!entry.is_object()) {
            Error("an object entry must be a JSON object, found " + FieldCodecDetail::Describe(entry));
            return;
        }
        auto name = entry.find("name");
        if (name == entry.end() || !name->is_string()) {
            Error("an object needs a \"name\" text");
            return;
        }
        std::string path =
            parentPath.empty() ? name->get<std::string>() : parentPath + "/" + name->get<std::string>();
        place = path;
        for (const auto& [key, v] : entry.items()) {
            if (key != "name" && key != "id" && key != "active" && key != "components" && key != "children") {
                Error("unknown key \"" + key + "\"");
            }
        }
        SceneObject& object = EngineInternals::NewObject(engine, scene, name->get<std::string>(), parent);
        EngineInternals::SetConstructing(object, true);
        created.push_back(&object);
        names.emplace(object.Name(), &object);
        if (auto active = entry.find("active"); active != entry.end()) {
            if (active->is_boolean()) {
                EngineInternals::SetActiveSelfQuiet(object, active->get<bool>());
            } else {
                Error("\"active\" must be true or false");
            }
        }
        if (auto id = entry.find("id"); id != entry.end()) {
            // An object's id carries a null component, which Resolve takes as leave to search the
            // object's components.
            AddId(*id, {&object, nullptr});
        }
        if (auto components = entry.find("components"); components != entry.end()) {
            if (!components->is_array()) {
                Error("\"components\" must be an array");
            } else {
                for (std::size_t i = 0; i < components->size(); ++i) {
                    place = path;
                    BuildComponent((*components)[i], object, path, i);
                }
            }
        }
        if (auto children = entry.find("children"); children != entry.end()) {
            place = path;
            if (!children->is_array()) {
                Error("\"children\" must be an array");
            } else {
                for (std::size_t i = 0; i < children->size(); ++i) {
                    BuildObject((*children)[i], &object, engine, path, i);
                }
            }
        }
    }

    // Adds one component and fills its fields. An unknown or abstract type, or a constructor that
    // throws, skips this component alone; the object and its other components stay.
    void BuildComponent(const nlohmann::json& entry, SceneObject& object, const std::string& path,
                        std::size_t index) {
        place = path + " > components[" + std::to_string(index) + "]";
        if (!entry.is_object()) {
            Error("a component entry must be a JSON object, found " + FieldCodecDetail::Describe(entry));
            return;
        }
        auto type = entry.find("type");
        if (type == entry.end() || !type->is_string()) {
            Error("a component needs a \"type\" name");
            return;
        }
        const std::string typeName = type->get<std::string>();
        place = path + " > " + typeName;
        for (const auto& [key, v] : entry.items()) {
            if (key != "type" && key != "id" && key != "fields") {
                Error("unknown key \"" + key + "\"");
            }
        }
        const auto* info = ComponentRegistry::Global().Find(typeName);
        if (!info) {
            Error("unknown component type '" + typeName + "'");
            return;
        }
        Component* component = nullptr;
        Transform& current = object.GetTransform();
        // The object already has a transform here, so an entry of that exact type fills the
        // existing one instead of making a second. Any other type, including a different transform
        // type, is created, and AttachTo is told whether it is a transform.
        if (info->IsTransform && typeid(current) == info->Type) {
            component = &object.GetTransform();
        } else if (!info->Create) {
            Error("component type '" + typeName + "' is abstract");
            return;
        } else {
            std::unique_ptr<Component> made;
            try {
                made = info->Create();
            } catch (...) {
                EngineInternals::ReportException("constructor of " + typeName, std::current_exception(),
                                                 nullptr, &object);
                return;
            }
            component = &EngineInternals::AttachTo(object, std::move(made), info->IsTransform);
        }
        if (auto id = entry.find("id"); id != entry.end()) {
            AddId(*id, {&object, component});
        }
        auto fields = entry.find("fields");
        if (fields == entry.end()) {
            return;
        }
        if (!fields->is_object()) {
            Error("\"fields\" must be an object");
            return;
        }
        // A JSON object is iterated in key order, not file order, so a field can't count on one
        // written above it having been set.
        for (const auto& [key, value] : fields->items()) {
            place = path + " > " + typeName + " > " + key;
            const auto* field = info->FindField(key);
            if (!field) {
                Error("unknown field '" + key + "' of " + typeName);
                continue;
            }
            try {
                field->Read(*component, value, *this);
            } catch (const std::exception& e) {
                Error(e.what());
            }
        }
        place = path;
    }

    void AddId(const nlohmann::json& id, ReferenceTarget target) {
        if (!id.is_string() || id.get<std::string>().empty()) {
            Error("\"id\" must be a non-empty text");
            return;
        }
        // emplace leaves an existing entry alone, so the first holder keeps the id and the second
        // one is only reported.
        if (!ids.emplace(id.get<std::string>(), target).second) {
            Error("the id '" + id.get<std::string>() + "' is used twice");
        }
    }

    void RunDeferred() {
        // Deferred steps may defer more; run until none is left.
        for (std::size_t i = 0; i < deferred.size(); ++i) {
            place = deferred[i].first;
            auto step = std::move(deferred[i].second);
            try {
                step(*this);
            } catch (const std::exception& e) {
                Error(e.what());
            }
        }
        deferred.clear();
        place.clear();
    }

    std::vector<SceneObject*> created;

private:
    Scene& scene;
    std::string file;
    std::string place;
    std::vector<std::pair<std::string, std::function<void(FieldContext&)>>> deferred;
    std::unordered_map<std::string, ReferenceTarget> ids;
    std::multimap<std::string, SceneObject*> names;
};

struct PendingLoad {
    std::string Name;
    LoadSceneMode Mode;
    std::shared_ptr<AsyncOperation> Operation;
    long long Frame;
};

int IndexIn(const std::vector<std::string>& list, const std::string& name) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i] == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Creates the file's objects with their fields and references; nothing has run OnCreate yet. The
// objects in file order.
std::vector<Ref<SceneObject>> BuildObjects(Scene& scene, const nlohmann::json& json, const std::string& file,
                                           Engine& engine) {
    SceneLoadContext context(scene, file);
    auto objects = json.is_object() ? json.find("objects") : json.end();
    if (!json.is_object() || objects == json.end() || !objects->is_array()) {
        context.Error("expected {\"objects\": [...]} at the top");
    } else {
        for (const auto& [key, v] : json.items()) {
            if (key != "objects") {
                context.Error("unknown key \"" + key + "\" at the top");
            }
        }
        for (std::size_t i = 0; i < objects->size(); ++i) {
            context.BuildObject((*objects)[i], nullptr, engine, "", i);
        }
    }
    // Only now are all ids and names known, so a reference may point to an object further down the
    // file.
    context.RunDeferred();
    return {context.created.begin(), context.created.end()};
}

// OnCreate in file order; objects hidden meanwhile wait for their activation.
void RunCreation(Engine& engine, const std::vector<Ref<SceneObject>>& created) {
    for (const auto& o : created) {
        SceneObject* object = o.Get();
        if (!object || !object->ActiveInHierarchy()) {
            continue;
        }
        // Copied before any of them runs, because OnCreate may add or remove components and shift
        // the indices. Those added meanwhile are not run from here.
        std::vector<Ref<Component>> components;
        for (std::size_t i = 0; i < object->ComponentCount(); ++i) {
            components.emplace_back(&object->ComponentAt(i));
        }
        for (auto& c : components) {
            if (Component* component = c.Get(); component && object->ActiveInHierarchy()) {
                EngineInternals::RunCreate(engine, *component);
            }
        }
    }
}

} // namespace

// loaded owns the scenes, and active points to one of them or is null. buildList has no value
// until it is first needed; buildListFromFile tells a list read from build.json, which a new
// directory makes stale, from one set by the program. sources maps a scene name to its JSON text.
struct SceneManager::Impl {
    std::vector<std::unique_ptr<Scene>> loaded;
    Scene* active = nullptr;
    std::vector<PendingLoad> pending;
    std::optional<std::vector<std::string>> buildList;
    bool buildListFromFile = false;
    std::map<std::string, std::string, std::less<>> sources;

    // The scene's JSON and, in file, where it came from; without it the failure is logged and the
    // load operation completed with it.
    std::optional<nlohmann::json> ReadScene(const PendingLoad& load, const std::filesystem::path& directory,
                                            std::string& file) {
        std::optional<std::string> text;
        // Text given by the program wins over a file of the same name. Without it, "Main" is read
        // from Main.scene.json in the directory, while a name with a separator, such as "../Main",
        // is refused and text stays empty.
        if (auto source = sources.find(load.Name); source != sources.end()) {
            file = "<" + load.Name + ">";
            text = source->second;
        } else if (load.Name.find('/') != std::string::npos || load.Name.find('\\') != std::string::npos ||
                   load.Name == ".." || load.Name.empty()) {
            file = load.Name;
        } else {
            auto path = directory / (load.Name + ".scene.json");
            file = path.string();
            text = ReadFile(path);
        }
        if (!text) {
            std::string message = "Scene '" + load.Name + "' (" + file + "): the scene file can't be read";
            Log::Error(message);
            load.Operation->Complete(message);
            return std::nullopt;
        }
        try {
            if (!IsWithinJsonDepth(*text)) {
                throw std::runtime_error(JsonDepthProblem());
            }
            return nlohmann::json::parse(*text);
        } catch (const std::exception& e) {
            std::string message = "Scene '" + load.Name + "' (" + file + "): malformed JSON: " + e.what();
            Log::Error(message);
            load.Operation->Complete(message);
            return std::nullopt;
        }
    }

    // A new loaded scene, active when none is.
    Scene& MakeScene(Engine& engine, const std::string& name, int buildIndex) {
        loaded.push_back(std::make_unique<Scene>(Scene::Key{}, engine, name, buildIndex));
        Scene& scene = *loaded.back();
        // Such a scene may come from ActiveScene when nothing was loaded. One that has gained
        // objects, or that is in the build list, stays.
        if (active && active->BuildIndex() < 0 && active->ObjectCount() == 0) {
            // An empty run-time placeholder scene yields to the first real one.
            Scene* placeholder = active;
            // Cleared before the scene it points to is freed, and so that the new scene becomes
            // active below.
            active = nullptr;
            std::erase_if(loaded,
                          [placeholder](const std::unique_ptr<Scene>& s) { return s.get() == placeholder; });
        }
        if (!active) {
            active = &scene;
        }
        return scene;
    }
};

SceneManager::SceneManager(Engine& engine_) : impl(std::make_unique<Impl>()), engine(engine_) {}

SceneManager::~SceneManager() = default;

// Never loads at once. A name outside the build list gives an operation that is already completed
// with the message; otherwise ProcessLoads completes it, after OnCreate has run or with the reason
// for the failure.
std::shared_ptr<AsyncOperation> SceneManager::LoadScene(std::string_view name, LoadSceneMode mode) {
    auto operation = std::make_shared<AsyncOperation>();
    if (!IsInBuildList(name)) {
        std::string message = "Scene '" + std::string(name) +
                              "' couldn't be loaded because it has not been added to the build list.";
        Log::Error(message);
        operation->Complete(message);
        return operation;
    }
    // The frame number holds the request back for a later frame: made in frame 10, it is left
    // alone by ProcessLoads(10) and taken by ProcessLoads(11).
    impl->pending.push_back({std::string(name), mode, operation, engine.Clock().FrameCount()});
    return operation;
}

int SceneManager::SceneCount() const {
    return static_cast<int>(impl->loaded.size());
}

Scene& SceneManager::GetSceneAt(int index) const {
    // at throws std::out_of_range for an index past the end, and for a negative one too, since the
    // cast turns it into a huge value.
    return *impl->loaded.at(static_cast<std::size_t>(index));
}

Scene* SceneManager::GetSceneByName(std::string_view name) const {
    for (auto& s : impl->loaded) {
        if (s->Name() == name) {
            return s.get();
        }
    }
    return nullptr;
}

// Always has a scene to return: the active one, else the first loaded, else a new empty one with
// index -1, which MakeScene removes again when the next scene is made, unless objects were put
// into it.
Scene& SceneManager::ActiveScene() {
    if (!impl->active) {
        if (impl->loaded.empty()) {
            impl->loaded.push_back(std::make_unique<Scene>(Scene::Key{}, engine, "Untitled", -1));
            impl->loaded.back()->loaded = true;
        }
        impl->active = impl->loaded.front().get();
    }
    return *impl->active;
}

void SceneManager::SetActiveScene(Scene& scene) {
    impl->active = &scene;
}

void SceneManager::SetBuildList(std::vector<std::string> names) {
    impl->buildList = std::move(names);
    impl->buildListFromFile = false;
}

// Reads build.json on the first call and keeps the result, even an empty one, so a bad file is
// reported once and not on each call. A missing file gives an empty list without a message. The
// reference is good until SetBuildList or SetScenesDirectory changes the list.
const std::vector<std::string>& SceneManager::BuildList() {
    if (!impl->buildList) {
        impl->buildList.emplace();
        impl->buildListFromFile = true;
        auto file = directory / "build.json";
        if (auto text = ReadFile(file)) {
            try {
                if (!IsWithinJsonDepth(*text)) {
                    throw std::runtime_error(JsonDepthProblem());
                }
                auto json = nlohmann::json::parse(*text);
                auto scenesEntry = json.find("scenes");
                if (!json.is_object() || scenesEntry == json.end() || !scenesEntry->is_array()) {
                    Log::Error("Build list (" + file.string() + "): expected {\"scenes\": [names]}");
                } else {
                    for (const auto& name : *scenesEntry) {
                        if (name.is_string()) {
                            impl->buildList->push_back(name.get<std::string>());
                        } else {
                            Log::Error("Build list (" + file.string() + "): scene names must be texts");
                        }
                    }
                }
            } catch (const std::exception& e) {
                Log::Error("Build list (" + file.string() + "): malformed JSON: " + e.what());
            }
        }
    }
    return *impl->buildList;
}

bool SceneManager::IsInBuildList(std::string_view name) {
    // Answered without touching build.json, so a program that adds its scenes as text needs no
    // such file.
    if (impl->sources.contains(name)) {
        return true;
    }
    for (const auto& n : BuildList()) {
        if (n == name) {
            return true;
        }
    }
    return false;
}

void SceneManager::SetScenesDirectory(std::filesystem::path value) {
    directory = std::move(value);
    // A list read from the old directory is dropped, and the next BuildList call reads the new
    // one; a list given to SetBuildList is kept.
    if (impl->buildListFromFile) {
        impl->buildList.reset();
    }
}

void SceneManager::AddSceneSource(std::string name, std::string json) {
    // A second source of the same name replaces the first. The text is parsed at load time, so
    // mistakes in it show up then.
    impl->sources[std::move(name)] = std::move(json);
}

void SceneManager::ProcessLoads(long long frame) {
    if (impl->pending.empty()) {
        return;
    }
    std::vector<PendingLoad> ready;
    std::vector<PendingLoad> later;
    for (auto& p : impl->pending) {
        (p.Frame < frame ? ready : later).push_back(std::move(p));
    }
    // The queue is settled before any load runs, so a LoadScene call from an OnCreate adds to the
    // queue and not to the lists walked here.
    impl->pending = std::move(later);
    for (auto& load : ready) {
        if (load.Mode == LoadSceneMode::Single) {
            UnloadAll();
        }
        std::string file;
        const auto json = impl->ReadScene(load, directory, file);
        if (!json) {
            continue;
        }
        Scene& scene = impl->MakeScene(engine, load.Name, IndexIn(BuildList(), load.Name));
        const auto created = BuildObjects(scene, *json, file, engine);
        // The order matters from here: activity is computed while the objects are still marked as
        // under construction, then the mark is lifted, then the scene counts as loaded, and only
        // then OnCreate runs, which depends on the activity just computed.
        for (auto* root : scene.roots) {
            EngineInternals::RecomputeActive(*root);
        }
        for (const auto& o : created) {
            if (SceneObject* object = o.Get()) {
                EngineInternals::SetConstructing(*object, false);
            }
        }
        scene.loaded = true;
        RunCreation(engine, created);
        load.Operation->Complete();
    }
}

void SceneManager::UnloadAll() {
    // The list is taken out first, so code that runs during DestroyScene sees no loaded scenes; if
    // it asks for the active one, the new placeholder isn't in the list being torn down. The old
    // scenes are freed when this local goes out of scope.
    auto scenes = std::move(impl->loaded);
    impl->loaded.clear();
    impl->active = nullptr;
    for (auto& scene : scenes) {
        scene->loaded = false;
        EngineInternals::DestroyScene(engine, *scene);
    }
}

} // namespace Platform::Runtime
