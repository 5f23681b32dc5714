#pragma once

#include "platform/engine/Asset.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>

namespace Platform::Runtime {

// Loads assets from <root>/<name>.json (root: the engine's assets folder + "/Resources"). File form:
//   {"type": "SoundboardConfigReference", "fields": {"AppBaseConfig": {...} or "otherResource", ...}}
// "type" names a registered asset type. Loaded assets are cached per engine: the same name gives
// the same object. Names are relative ("Configs/main"); absolute names and ".." are refused.
class ResourceLoader {
public:
    explicit ResourceLoader(std::filesystem::path root = {});

    void SetRoot(std::filesystem::path value);
    const std::filesystem::path& Root() const { return root; }

    // The asset, or null after logging why (missing file, malformed JSON, unknown type, a field
    // that does not fit, an asset of another type than expected). Field errors are logged but the
    // asset still loads with the fields that did fit.
    std::shared_ptr<Asset> Load(std::string_view name, std::type_index expected = typeid(Asset));
    void ClearCache() { cache.clear(); }

private:
    std::filesystem::path root;
    std::map<std::string, std::shared_ptr<Asset>, std::less<>> cache;
    int depth = 0;
};

// Static access to the current engine's loader.
class Resources {
public:
    // Null (and a log line) when the asset is missing, malformed, of an unknown type, or not a T;
    // a stored type deriving from T satisfies the load.
    template <class T>
    static std::shared_ptr<T> Load(std::string_view name) {
        static_assert(std::is_base_of_v<Asset, T>);
        return std::dynamic_pointer_cast<T>(LoadAsset(name, typeid(T)));
    }
    static std::shared_ptr<Asset> LoadAsset(std::string_view name, std::type_index expected = typeid(Asset));
};

} // namespace Platform::Runtime
