#pragma once

#include "platform/engine/interop/NativeValue.h"

#include <memory>
#include <string>

namespace Platform::Runtime {

class EmulatedAndroidDevice;
struct NativeClassDefinition;

// An object of a native class, created by class name without constructor arguments, and the door
// to its class's static methods. Every step raises NativeInteropException where a missing interop,
// a missing class or a missing method would fail.
class NativeObject {
public:
    explicit NativeObject(const std::string& className);

    const std::string& ClassName() const;

    // Calls the static method of this object's class on the calling thread.
    void CallStatic(const std::string& methodName, const NativeArguments& args) const;

private:
    std::weak_ptr<EmulatedAndroidDevice> device;
    std::shared_ptr<const NativeClassDefinition> definition;
};

} // namespace Platform::Runtime
