#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Platform::Runtime {

enum class RuntimePlatform {
    LinuxPlayer,
    LinuxEditor,
    WindowsPlayer,
    WindowsEditor,
    OSXPlayer,
    OSXEditor,
    Android,
    IPhonePlayer
};

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

std::string_view RuntimePlatformName(RuntimePlatform platform);

// Process-wide application facts, set by the player at start-up (thread-safe to read).
class Application {
public:
    // The package name, e.g. "com.tavrin.zimble". Empty until set.
    static std::string Identifier();
    static void SetIdentifier(std::string identifier);

    // LinuxPlayer until set; the desktop player sets Android or IPhonePlayer when it emulates one.
    static RuntimePlatform Platform();
    static void SetPlatform(RuntimePlatform platform);
    static bool IsEditor();
    static bool IsMobilePlatform();

    // The override if one is set, else the provider (default: a default route in /proc/net/route
    // means the local network, none means not reachable).
    static NetworkReachability InternetReachability();
    static void SetInternetReachabilityOverride(std::optional<NetworkReachability> value);
    static void SetInternetReachabilityProvider(std::function<NetworkReachability()> provider);

    // Focus and pause as last raised through Engine::NotifyApplicationFocus/Pause.
    static bool IsFocused();
    static bool IsPaused();

    // Back to the start-up values (tests).
    static void Reset();
};

namespace ApplicationDetail {
// Set by the engine when focus and pause notifications are raised.
void SetFocused(bool value);
void SetPaused(bool value);
} // namespace ApplicationDetail

class SystemInfo {
public:
    // 32 hex digits, stable for one machine and user: a hash of the machine id and the user id (the
    // machine id itself is never exposed). Overridable for tests.
    static std::string DeviceUniqueIdentifier();
    static void SetDeviceUniqueIdentifierOverride(std::optional<std::string> value);
};

} // namespace Platform::Runtime
