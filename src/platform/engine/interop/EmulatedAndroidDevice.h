#pragma once

#include "platform/engine/interop/NativeClassRegistry.h"
#include "platform/engine/interop/NativeUiThread.h"

#include <atomic>
#include <memory>
#include <string>

namespace Platform::Runtime {

class Engine;
class EngineLink;

// The Android device the desktop player emulates: its native classes, its activity with a UI
// thread of its own, and the messaging from native code back to the scenes of one engine. The
// bridge (NativeObject, NativeActivity) reaches it only while Application::Platform() is Android.
class EmulatedAndroidDevice {
public:
    // Starts a device for that engine and makes it the current one (it replaces a previous one).
    // Main thread.
    static std::shared_ptr<EmulatedAndroidDevice> Start(Engine& engine);
    // The current device or null. Any thread.
    static std::shared_ptr<EmulatedAndroidDevice> Current();
    // No current device any more. Its UI thread goes on with the tasks already posted while others
    // still hold the device; when the last one lets go, those not yet started are dropped.
    static void Stop();

    // The current device, if the bridge may reach it; otherwise NativeInteropException: the
    // platform is not Android, or no device runs.
    static std::shared_ptr<EmulatedAndroidDevice> Require();

    explicit EmulatedAndroidDevice(Engine& engine);
    ~EmulatedAndroidDevice();
    EmulatedAndroidDevice(const EmulatedAndroidDevice&) = delete;
    EmulatedAndroidDevice& operator=(const EmulatedAndroidDevice&) = delete;

    NativeClassRegistry& Classes() { return classes; }
    NativeUiThread& UiThread() { return *uiThread; }

    // Whether the app has a current activity (tests take it away).
    bool HasActivity() const { return activity.load(); }
    void SetActivityAvailable(bool available) { activity.store(available); }

    // Native code to scene: delivered by the engine at the next frame to the first active object of
    // that name (Engine::PostNativeMessage). Any thread; dropped once the engine is gone.
    void SendMessage(const std::string& objectName, const std::string& operation, const std::string& text);

private:
    NativeClassRegistry classes;
    std::shared_ptr<EngineLink> engine;
    std::atomic<bool> activity{true};
    std::unique_ptr<NativeUiThread> uiThread;
};

} // namespace Platform::Runtime
