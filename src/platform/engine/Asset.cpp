/*
 * Turns the JSON value of an asset-valued field into an asset. A text goes to the current engine's
 * resource loader; an object is built on the spot from its registry entry and then filled field by
 * field. Problems are reported through the FieldContext, and NestedContext wraps that context so
 * that messages about an inner field, even from deferred steps, carry its name.
 */
#include "platform/engine/Asset.h"

#include "platform/engine/Engine.h"
#include "platform/engine/EngineContext.h"
#include "platform/engine/Resources.h"

#include <nlohmann/json.hpp>

namespace Platform::Runtime {

AssetRegistry& AssetRegistry::Global() {
    return EngineContext::Current().Get<AssetRegistry>();
}

namespace AssetDetail {

namespace {
// Puts the nested field name in front of every message.
class NestedContext final : public FieldContext {
public:
    NestedContext(FieldContext& inner, std::string prefix) : inner(inner), prefix(std::move(prefix)) {}
    void Error(std::string_view message) override { inner.Error(prefix + std::string(message)); }
    void Defer(std::function<void(FieldContext&)> step) override {
        // The prefix is captured by value because this wrapper is a local of the field loop and is
        // gone when the step runs. The step gets a new wrapper around the context it is handed
        // then.
        inner.Defer([prefix = prefix, step = std::move(step)](FieldContext& c) {
            NestedContext nested(c, prefix);
            step(nested);
        });
    }
    ReferenceTarget Resolve(const nlohmann::json& reference) override { return inner.Resolve(reference); }
    bool InScene() const override { return inner.InScene(); }

private:
    FieldContext& inner;
    std::string prefix;
};
} // namespace

// Null means that no asset could be made. Once one is created, mistakes in its keys or fields are
// reported but the asset is still returned with what could be read.
std::shared_ptr<Asset> ReadAssetField(const nlohmann::json& value, std::type_index expected,
                                      FieldContext& context) {
    auto& registry = AssetRegistry::Global();
    if (value.is_string()) {
        Engine* engine = Engine::CurrentOrNull();
        if (!engine) {
            context.Error("no engine to load the asset '" + value.get<std::string>() + "'");
            return nullptr;
        }
        auto asset = engine->Assets().Load(value.get<std::string>(), expected);
        if (!asset) {
            context.Error("the asset '" + value.get<std::string>() + "' could not be loaded");
        }
        return asset;
    }
    if (!value.is_object()) {
        context.Error("expected an asset name or an inline asset, found " +
                      FieldCodecDetail::Describe(value));
        return nullptr;
    }
    const TypeEntry<Asset>* entry = nullptr;
    if (auto type = value.find("type"); type != value.end()) {
        if (!type->is_string()) {
            context.Error("\"type\" must be a type name");
            return nullptr;
        }
        // A named type is not compared with the expected one here; the cast in FieldCodec rejects
        // a mismatch.
        entry = registry.Find(type->get<std::string>());
        if (!entry) {
            context.Error("unknown asset type '" + type->get<std::string>() + "'");
            return nullptr;
        }
    } else {
        entry = registry.FindByType(expected);
        if (!entry) {
            context.Error("an inline asset needs a \"type\"");
            return nullptr;
        }
    }
    if (!entry->Create) {
        context.Error("asset type '" + entry->Name + "' is abstract");
        return nullptr;
    }
    for (const auto& [key, v] : value.items()) {
        if (key != "type" && key != "fields") {
            context.Error("unknown key \"" + key + "\" in an inline asset");
        }
    }
    std::shared_ptr<Asset> asset = entry->Create();
    if (auto fields = value.find("fields"); fields != value.end()) {
        if (!fields->is_object()) {
            context.Error("\"fields\" must be an object");
        } else {
            for (const auto& [key, v] : fields->items()) {
                // Wrappers stack, so an error in field "b" of an inline asset held by field "a"
                // reads "a: b: message".
                NestedContext nested(context, key + ": ");
                const auto* field = entry->FindField(key);
                if (!field) {
                    nested.Error("unknown field of " + entry->Name);
                    continue;
                }
                field->Read(*asset, v, nested);
            }
        }
    }
    return asset;
}

} // namespace AssetDetail

} // namespace Platform::Runtime
