/*
 * Turns a resource name into an asset object: the name is checked, looked up in the cache, and
 * otherwise read from a JSON file whose type entry picks the registered asset type to create.
 * Field readers get an AssetLoadContext, through which they log errors and put off steps until the
 * fields have been read. Reading a field may load further assets, so Load can be entered again
 * while an outer load is still running; the cache and the depth counter are shared by those nested
 * calls. An asset, cached or new, passes the same type check before it is returned.
 */
#include "platform/engine/Resources.h"

#include "platform/engine/Engine.h"
#include "platform/engine/JsonDepth.h"
#include "platform/engine/Log.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace Platform::Runtime {

namespace {

// Serves one asset file. place holds the key of the field being read and leads each message, so
// Load sets it before each Read; while it is empty it is left out.
class AssetLoadContext final : public FieldContext {
public:
    AssetLoadContext(std::string name, std::string file) : name(std::move(name)), file(std::move(file)) {}

    void Error(std::string_view message) override {
        std::string line = "Resource '" + name + "' (" + file + "): ";
        if (!place.empty()) {
            line += place + ": ";
        }
        line += message;
        Log::Error(line);
        ++errors;
    }
    void Defer(std::function<void(FieldContext&)> step) override {
        // The place is stored with the step, so an error raised later still names the field that
        // asked for it.
        deferred.push_back({place, std::move(step)});
    }
    ReferenceTarget Resolve(const nlohmann::json&) override {
        Error("references to scene objects are only possible in scene files");
        return {};
    }
    bool InScene() const override { return false; }

    void RunDeferred() {
        // Counted by index, with the size read anew each round, since a step may defer more and
        // make the vector reallocate; for the same reason the step is moved out before it runs.
        for (std::size_t i = 0; i < deferred.size(); ++i) {
            place = deferred[i].first;
            auto step = std::move(deferred[i].second);
            step(*this);
        }
        deferred.clear();
    }

    std::string place;
    int errors = 0;

private:
    std::string name;
    std::string file;
    std::vector<std::pair<std::string, std::function<void(FieldContext&)>>> deferred;
};

bool IsSafeName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos) {
        return false;
    }
    std::size_t start = 0;
    // The bound includes the end so that a trailing slash is caught: for "a/" the second round
    // starts at 2, finds an empty part and refuses the name. "a//b" fails in the same way.
    while (start <= name.size()) {
        auto end = name.find('/', start);
        auto part = name.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (part.empty() || part == "." || part == "..") {
            return false;
        }
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    return true;
}

std::string TypeNameOf(std::type_index type) {
    const auto* entry = AssetRegistry::Global().FindByType(type);
    return entry ? entry->Name : std::string("the requested type");
}

bool Satisfies(const Asset& asset, std::type_index expected) {
    if (expected == typeid(Asset)) {
        return true;
    }
    const auto* entry = AssetRegistry::Global().FindByType(expected);
    return entry && entry->IsInstance(asset);
}

} // namespace

ResourceLoader::ResourceLoader(std::filesystem::path root_) : root(std::move(root_)) {}

void ResourceLoader::SetRoot(std::filesystem::path value) {
    root = std::move(value);
    // Cached assets came from the old root and would hide files of the same name under the new
    // one.
    cache.clear();
}

std::shared_ptr<Asset> ResourceLoader::Load(std::string_view name, std::type_index expected) {
    if (!IsSafeName(name)) {
        Log::Error("Resources: '" + std::string(name) + "' is not a valid resource name.");
        return nullptr;
    }
    // A mismatch gives null but leaves the asset in the cache, so a later call that expects a
    // fitting type still gets it.
    auto check = [&](std::shared_ptr<Asset> asset) -> std::shared_ptr<Asset> {
        if (!asset || Satisfies(*asset, expected)) {
            return asset;
        }
        const auto* stored = AssetRegistry::Global().FindFor(*asset);
        Log::Warning("Resources: '" + std::string(name) + "' is a " +
                     (stored ? stored->Name : std::string("?")) + ", not a " + TypeNameOf(expected) + ".");
        return nullptr;
    };
    if (auto cached = cache.find(name); cached != cache.end()) {
        return check(cached->second);
    }
    // Only uncached names get this far, so a cached asset is returned at any depth. The outermost
    // load sees 0; 33 loads may be nested in one another and the 34th is refused.
    if (depth > 32) {
        Log::Error("Resources: '" + std::string(name) + "' nests other assets too deeply.");
        return nullptr;
    }
    auto path = root / (std::string(name) + ".json");
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::Warning("Resources: no asset '" + std::string(name) + "' (" + path.string() + " not found).");
        return nullptr;
    }
    std::ostringstream stream;
    stream << in.rdbuf();
    const std::string text = stream.str();
    AssetLoadContext context(std::string(name), path.string());
    if (!IsWithinJsonDepth(text)) {
        context.Error("malformed JSON: " + JsonDepthProblem());
        return nullptr;
    }
    nlohmann::json json;
    try {
        json = nlohmann::json::parse(text);
    } catch (const std::exception& e) {
        context.Error(std::string("malformed JSON: ") + e.what());
        return nullptr;
    }
    auto type = json.is_object() ? json.find("type") : json.end();
    if (type == json.end() || !type->is_string()) {
        context.Error("expected {\"type\": \"TypeName\", \"fields\": {...}}");
        return nullptr;
    }
    const auto* entry = AssetRegistry::Global().Find(type->get<std::string>());
    if (!entry) {
        context.Error("unknown asset type '" + type->get<std::string>() + "'");
        return nullptr;
    }
    if (!entry->Create) {
        context.Error("asset type '" + entry->Name + "' is abstract");
        return nullptr;
    }
    for (const auto& [key, v] : json.items()) {
        if (key != "type" && key != "fields") {
            context.Error("unknown key \"" + key + "\"");
        }
    }
    std::shared_ptr<Asset> asset = entry->Create();
    asset->Name = std::string(name);
    // Cached before the fields are read so that assets naming each other do not loop.
    cache.emplace(std::string(name), asset);
    ++depth;
    if (auto fields = json.find("fields"); fields != json.end()) {
        if (!fields->is_object()) {
            context.Error("\"fields\" must be an object");
        } else {
            for (const auto& [key, value] : fields->items()) {
                context.place = key;
                const auto* field = entry->FindField(key);
                if (!field) {
                    context.Error("unknown field of " + entry->Name);
                    continue;
                }
                try {
                    // An exception ends just the field that threw, so several bad fields are each
                    // logged in one load.
                    field->Read(*asset, value, context);
                } catch (const std::exception& e) {
                    context.Error(e.what());
                }
            }
        }
    }
    // Runs while depth is still raised, so assets loaded by deferred steps count as nested too.
    context.RunDeferred();
    --depth;
    return check(asset);
}

std::shared_ptr<Asset> Resources::LoadAsset(std::string_view name, std::type_index expected) {
    Engine* engine = Engine::CurrentOrNull();
    if (!engine) {
        Log::Error("Resources: no engine to load '" + std::string(name) + "'.");
        return nullptr;
    }
    return engine->Assets().Load(name, expected);
}

} // namespace Platform::Runtime
