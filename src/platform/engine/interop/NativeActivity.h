#pragma once

#include <functional>
#include <memory>
#include <string>

namespace Platform::Runtime {

class EmulatedAndroidDevice;

// The app's current Android activity; it runs tasks on the device's UI thread.
class NativeActivity {
public:
    // NativeInteropException when there is no interop, no device or no activity.
    static NativeActivity Current();

    // Queues the task on the UI thread and returns at once; tasks run in the order queued.
    // NativeInteropException once the device has stopped.
    void RunOnUiThread(std::function<void()> task) const;

private:
    explicit NativeActivity(std::weak_ptr<EmulatedAndroidDevice> device) : device(std::move(device)) {}
    std::weak_ptr<EmulatedAndroidDevice> device;
};

// Native code to scene: (object name, operation name, one text) to the current device's engine.
class NativeMessaging {
public:
    // Any thread. Without a device the message is dropped with a warning.
    static void SendMessage(const std::string& objectName, const std::string& operation,
                            const std::string& text);
};

} // namespace Platform::Runtime
