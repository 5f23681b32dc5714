/*
 * Stores class definitions by name under a mutex and turns native values into text. Register puts
 * an empty definition in the map at once and returns a Builder that shares it, so a constructor or
 * method added through the chain shows up in what Find returns.
 */
#include "platform/engine/interop/NativeClassRegistry.h"

#include <sstream>

namespace Platform::Runtime {

std::string DescribeNativeValue(const NativeValue& value) {
    return std::visit(
        [](const auto& v) -> std::string {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::string>) {
                return "\"" + v + "\"";
            } else if constexpr (std::is_same_v<V, bool>) {
                // Streamed like the other types, a bool would print as 1 or 0.
                return v ? "true" : "false";
            } else {
                std::ostringstream text;
                text << v;
                return text.str();
            }
        },
        value);
}

NativeClassRegistry::Builder& NativeClassRegistry::Builder::Constructor(std::function<void()> constructor) {
    // Builder calls change the shared definition without the registry's lock, so the chain must be
    // complete before another thread uses the class.
    definition->Constructor = std::move(constructor);
    return *this;
}

NativeClassRegistry::Builder&
NativeClassRegistry::Builder::StaticMethod(std::string name, NativeClassDefinition::StaticMethod method) {
    // Adding the same name again replaces the earlier method.
    definition->StaticMethods.insert_or_assign(std::move(name), std::move(method));
    return *this;
}

NativeClassRegistry::Builder NativeClassRegistry::Register(std::string className) {
    auto definition = std::make_shared<NativeClassDefinition>();
    definition->Name = className;
    std::lock_guard lock(mutex);
    // A replaced definition lives on for the objects that still hold it.
    classes.insert_or_assign(std::move(className), definition);
    return Builder(std::move(definition));
}

void NativeClassRegistry::Unregister(std::string_view className) {
    std::lock_guard lock(mutex);
    if (auto found = classes.find(className); found != classes.end()) {
        classes.erase(found);
    }
}

std::shared_ptr<const NativeClassDefinition> NativeClassRegistry::Find(std::string_view className) const {
    std::lock_guard lock(mutex);
    const auto found = classes.find(className);
    return found == classes.end() ? nullptr : found->second;
}

} // namespace Platform::Runtime
