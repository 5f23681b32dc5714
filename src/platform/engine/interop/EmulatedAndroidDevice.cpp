#include "platform/engine/interop/EmulatedAndroidDevice.h"

#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

#include <mutex>
#include <utility>

namespace Platform::Runtime {

namespace {
std::mutex currentMutex;
std::shared_ptr<EmulatedAndroidDevice>& CurrentSlot() {
    static std::shared_ptr<EmulatedAndroidDevice> current;
    return current;
}
} // namespace

EmulatedAndroidDevice::EmulatedAndroidDevice(Engine& engine)
    : engine(engine.Link()), uiThread(std::make_unique<NativeUiThread>("Android UI thread")) {}

// Once the last holder lets go, the device is gone: the calls still queued on its UI thread would
// only find it missing (a warning at every exit that came right after a dialog was asked for).
EmulatedAndroidDevice::~EmulatedAndroidDevice() {
    uiThread->DropPending();
}

std::shared_ptr<EmulatedAndroidDevice> EmulatedAndroidDevice::Start(Engine& engine) {
    auto device = std::make_shared<EmulatedAndroidDevice>(engine);
    // Declared outside the locked block so that a replaced device is released after the unlock:
    // its destructor may wait for UI tasks, and one that calls Current would otherwise deadlock on
    // currentMutex.
    std::shared_ptr<EmulatedAndroidDevice> previous;
    {
        std::lock_guard lock(currentMutex);
        previous = std::exchange(CurrentSlot(), device);
    }
    return device;
}

std::shared_ptr<EmulatedAndroidDevice> EmulatedAndroidDevice::Current() {
    std::lock_guard lock(currentMutex);
    return CurrentSlot();
}

void EmulatedAndroidDevice::Stop() {
    // As in Start, the reference must go after the unlock.
    std::shared_ptr<EmulatedAndroidDevice> previous;
    {
        std::lock_guard lock(currentMutex);
        previous = std::exchange(CurrentSlot(), nullptr);
    }
}

std::shared_ptr<EmulatedAndroidDevice> EmulatedAndroidDevice::Require() {
    const auto platform = Application::Platform();
    if (platform != RuntimePlatform::Android) {
        throw NativeInteropException("Android native interop is not available on " +
                                     std::string(RuntimePlatformName(platform)));
    }
    auto device = Current();
    if (!device) {
        throw NativeInteropException("Android native interop: no device is running");
    }
    return device;
}

void EmulatedAndroidDevice::SendMessage(const std::string& objectName, const std::string& operation,
                                        const std::string& text) {
    // A null link counts as not delivered, just like an engine that has gone.
    const bool delivered =
        engine && engine->With([&](Engine& e) { e.PostNativeMessage(objectName, operation, text); });
    if (!delivered) {
        Log::Warning("Native message " + operation + " for '" + objectName + "' dropped: the engine is gone");
    }
}

} // namespace Platform::Runtime
