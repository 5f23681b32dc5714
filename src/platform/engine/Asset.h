#pragma once

#include "platform/engine/FieldCodec.h"
#include "platform/engine/TypeRegistry.h"

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <type_traits>
#include <typeindex>

namespace Platform::Runtime {

// Base of every loadable asset (settings records, clips...). Name is the resource name it was
// loaded under (empty for an inline asset).
class Asset {
public:
    virtual ~Asset() = default;
    std::string Name;
};

// The asset types that resource files may name in "type":
//   registry.Register<AppBaseConfig>("AppBaseConfig").Field("SceneToLoad", &AppBaseConfig::SceneToLoad);
//   registry.Register<SoundboardConfigReference>("SoundboardConfigReference").Base<AppBaseConfigReference>()...
class AssetRegistry : public TypeRegistry<Asset> {
public:
    static AssetRegistry& Global();
};

namespace AssetDetail {
// Resolves an asset-valued field: a text names another resource (loaded through Resources), an
// object is an inline asset {"type": "...", "fields": {...}} ("type" may be left out when the
// field's own type is registered and concrete). Reports and returns null when it does not fit.
std::shared_ptr<Asset> ReadAssetField(const nlohmann::json& value, std::type_index expected,
                                      FieldContext& context);
} // namespace AssetDetail

// Fields holding an asset: std::shared_ptr<T> for any T deriving from Asset; null leaves it empty.
// A library may specialise FieldCodec<std::shared_ptr<ItsAsset>> to read its assets another way.
template <class T>
struct FieldCodec<std::shared_ptr<T>, std::enable_if_t<std::is_base_of_v<Asset, T>>> {
    static bool Read(const nlohmann::json& value, std::shared_ptr<T>& out, FieldContext& context) {
        if (FieldCodecDetail::IsNull(value)) {
            out.reset();
            return true;
        }
        auto asset = AssetDetail::ReadAssetField(value, typeid(T), context);
        if (!asset) {
            return false;
        }
        auto typed = std::dynamic_pointer_cast<T>(asset);
        if (!typed) {
            context.Error("asset is not a " + AssetRegistry::Global().NameOf<T>());
            return false;
        }
        out = std::move(typed);
        return true;
    }
};

} // namespace Platform::Runtime
