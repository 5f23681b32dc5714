#pragma once

#include "platform/engine/interop/NativeValue.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace Platform::Runtime {

// An emulated native class: what the bridge can construct and call by name.
struct NativeClassDefinition {
    using StaticMethod = std::function<void(const NativeArguments&)>;

    std::string Name;
    // Runs when an object of the class is created (may throw to refuse).
    std::function<void()> Constructor;
    std::map<std::string, StaticMethod, std::less<>> StaticMethods;
};

// The native classes an emulated device offers. Thread-safe: classes are registered on the main
// thread, looked up on the main thread and on the native UI thread.
class NativeClassRegistry {
public:
    class Builder {
    public:
        Builder& Constructor(std::function<void()> constructor);
        Builder& StaticMethod(std::string name, NativeClassDefinition::StaticMethod method);

    private:
        friend class NativeClassRegistry;
        explicit Builder(std::shared_ptr<NativeClassDefinition> definition)
            : definition(std::move(definition)) {}
        std::shared_ptr<NativeClassDefinition> definition;
    };

    // Registers (or replaces) the class of that name; fill it before the bridge uses it.
    Builder Register(std::string className);
    void Unregister(std::string_view className);
    std::shared_ptr<const NativeClassDefinition> Find(std::string_view className) const;

private:
    mutable std::mutex mutex;
    std::map<std::string, std::shared_ptr<NativeClassDefinition>, std::less<>> classes;
};

} // namespace Platform::Runtime
