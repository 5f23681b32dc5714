/*
 * Connects app code to the current device: tasks go to its UI thread, messages to its engine. An
 * activity holds its device weakly, so keeping one does not keep the device running.
 */
#include "platform/engine/interop/NativeActivity.h"

#include "platform/engine/Log.h"
#include "platform/engine/interop/EmulatedAndroidDevice.h"

namespace Platform::Runtime {

NativeActivity NativeActivity::Current() {
    const auto device = EmulatedAndroidDevice::Require();
    if (!device->HasActivity()) {
        throw NativeInteropException("Android native interop: there is no current activity");
    }
    return NativeActivity(device);
}

void NativeActivity::RunOnUiThread(std::function<void()> task) const {
    // The locked pointer keeps the device alive during Post. An empty task is refused too and ends
    // in the same exception.
    const auto current = device.lock();
    if (!current || !current->UiThread().Post(std::move(task))) {
        throw NativeInteropException("Android native interop: the activity's UI thread has stopped");
    }
}

void NativeMessaging::SendMessage(const std::string& objectName, const std::string& operation,
                                  const std::string& text) {
    // Uses Current rather than Require, so the platform is not checked and a missing device does
    // not throw.
    if (const auto device = EmulatedAndroidDevice::Current()) {
        device->SendMessage(objectName, operation, text);
        return;
    }
    Log::Warning("Native message " + operation + " for '" + objectName + "' dropped: no device is running");
}

} // namespace Platform::Runtime
