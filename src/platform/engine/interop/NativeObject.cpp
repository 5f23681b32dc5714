/*
 * Creates native objects by class name and calls their static methods. An object shares ownership
 * of its class definition but only watches the device, so a class replaced or unregistered later
 * still works for it until the device is gone.
 */
#include "platform/engine/interop/NativeObject.h"

#include "platform/engine/interop/EmulatedAndroidDevice.h"

namespace Platform::Runtime {

NativeObject::NativeObject(const std::string& className) {
    const auto current = EmulatedAndroidDevice::Require();
    definition = current->Classes().Find(className);
    if (!definition) {
        throw NativeInteropException("Native class not found: " + className);
    }
    // An exception from the class's constructor passes to the caller, and no object results.
    if (definition->Constructor) {
        definition->Constructor();
    }
    device = current;
}

const std::string& NativeObject::ClassName() const {
    return definition->Name;
}

void NativeObject::CallStatic(const std::string& methodName, const NativeArguments& args) const {
    // The definition can outlive the device, so finding the method would not show that the device
    // has stopped.
    if (device.expired()) {
        throw NativeInteropException("Android native interop: the device of " + definition->Name +
                                     " has stopped");
    }
    const auto method = definition->StaticMethods.find(methodName);
    if (method == definition->StaticMethods.end()) {
        throw NativeInteropException("No static method " + methodName + " on " + definition->Name);
    }
    method->second(args);
}

} // namespace Platform::Runtime
