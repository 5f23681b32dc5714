/*
 * Keeps a set of application-wide values in one AppState held by the current EngineContext and
 * answers queries from it. The text, platform, overrides and provider are read and written under a
 * single mutex, while the focus and pause flags are atomics that readers load without it.
 * Reachability and the device id both look for an override first and otherwise work the answer out
 * from the system: the provider or the routing tables in /proc for one, a hash of machine and user
 * for the other.
 */
#include "platform/engine/Application.h"

#include "platform/engine/EngineContext.h"

#include <atomic>
#include <fstream>
#include <iomanip>
#include <mutex>
#include <sstream>
#include <unistd.h>

namespace Platform::Runtime {

namespace {

struct AppState {
    // Not recursive: code holding it must not call Platform(), Identifier() or another function
    // here that locks it again.
    std::mutex mutex;
    std::string identifier;
    RuntimePlatform platform = RuntimePlatform::LinuxPlayer;
    std::optional<NetworkReachability> reachabilityOverride;
    std::function<NetworkReachability()> reachabilityProvider;
    std::optional<std::string> deviceIdOverride;
    // Atomic: the audio frame service reads the pause flag every frame, without the lock.
    std::atomic<bool> focused{true};
    std::atomic<bool> paused{false};
};

AppState& State() {
    return EngineContext::Current().Get<AppState>();
}

// A table that can't be opened yields no lines, so it counts as having no default route instead of
// raising an error.
bool HasDefaultRoute() {
    std::ifstream routes("/proc/net/route");
    std::string line;
    std::getline(routes, line); // header
    while (std::getline(routes, line)) {
        std::istringstream fields(line);
        std::string iface, destination, gateway;
        unsigned flags = 0;
        fields >> iface >> destination >> gateway >> std::hex >> flags;
        if (destination == "00000000" && (flags & 0x1) && iface != "lo") {
            return true;
        }
    }
    // Unlike the IPv4 table this one has no header line, so the first line is already a route.
    std::ifstream routes6("/proc/net/ipv6_route");
    while (std::getline(routes6, line)) {
        std::istringstream fields(line);
        std::string destination, prefix;
        fields >> destination >> prefix;
        std::string last;
        // The interface name is the last column, so the loop keeps overwriting until the fields
        // run out.
        for (std::string field; fields >> field;) {
            last = field;
        }
        if (destination == std::string(32, '0') && prefix == "00" && last != "lo") {
            return true;
        }
    }
    return false;
}

// FNV-1a over 64 bits: xor the byte first, then multiply, with the product wrapping. The loop
// variable is unsigned so that bytes above 127 are not sign-extended. Altering any step alters the
// device ids derived from it.
std::uint64_t Fnv1a(std::string_view text, std::uint64_t seed) {
    std::uint64_t hash = seed;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

// Takes the first word of the first file that has one, then the host name, then a fixed text, so
// the result is not empty for want of a file.
std::string MachineId() {
    for (const char* file : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        std::ifstream in(file);
        std::string id;
        if (in >> id && !id.empty()) {
            return id;
        }
    }
    char host[256] = {};
    // The buffer starts zeroed and one byte is held back, so the name stays terminated even if it
    // fills the given length.
    if (::gethostname(host, sizeof host - 1) == 0) {
        return host;
    }
    return "unknown-machine";
}

} // namespace

std::string_view RuntimePlatformName(RuntimePlatform platform) {
    switch (platform) {
    case RuntimePlatform::LinuxPlayer:
        return "LinuxPlayer";
    case RuntimePlatform::LinuxEditor:
        return "LinuxEditor";
    case RuntimePlatform::WindowsPlayer:
        return "WindowsPlayer";
    case RuntimePlatform::WindowsEditor:
        return "WindowsEditor";
    case RuntimePlatform::OSXPlayer:
        return "OSXPlayer";
    case RuntimePlatform::OSXEditor:
        return "OSXEditor";
    case RuntimePlatform::Android:
        return "Android";
    case RuntimePlatform::IPhonePlayer:
        return "IPhonePlayer";
    }
    // Reached for a value outside the enumerators, such as one cast from an integer.
    return "LinuxPlayer";
}

std::string Application::Identifier() {
    std::lock_guard lock(State().mutex);
    return State().identifier;
}

void Application::SetIdentifier(std::string identifier) {
    std::lock_guard lock(State().mutex);
    State().identifier = std::move(identifier);
}

RuntimePlatform Application::Platform() {
    std::lock_guard lock(State().mutex);
    return State().platform;
}

void Application::SetPlatform(RuntimePlatform platform) {
    std::lock_guard lock(State().mutex);
    State().platform = platform;
}

bool Application::IsEditor() {
    // One locked read into a copy, so the comparisons below judge the same value even if another
    // thread changes the platform.
    auto p = Platform();
    return p == RuntimePlatform::LinuxEditor || p == RuntimePlatform::WindowsEditor ||
           p == RuntimePlatform::OSXEditor;
}

bool Application::IsMobilePlatform() {
    auto p = Platform();
    return p == RuntimePlatform::Android || p == RuntimePlatform::IPhonePlayer;
}

NetworkReachability Application::InternetReachability() {
    std::function<NetworkReachability()> provider;
    {
        std::lock_guard lock(State().mutex);
        if (State().reachabilityOverride) {
            return *State().reachabilityOverride;
        }
        // Copied under the lock and called after it is released, so the provider may itself use
        // Application, and another thread may replace it meanwhile.
        provider = State().reachabilityProvider;
    }
    if (provider) {
        return provider();
    }
    return HasDefaultRoute() ? NetworkReachability::ReachableViaLocalAreaNetwork
                             : NetworkReachability::NotReachable;
}

void Application::SetInternetReachabilityOverride(std::optional<NetworkReachability> value) {
    std::lock_guard lock(State().mutex);
    State().reachabilityOverride = value;
}

void Application::SetInternetReachabilityProvider(std::function<NetworkReachability()> provider) {
    std::lock_guard lock(State().mutex);
    State().reachabilityProvider = std::move(provider);
}

bool Application::IsFocused() {
    return State().focused.load();
}

bool Application::IsPaused() {
    return State().paused.load();
}

void Application::Reset() {
    std::lock_guard lock(State().mutex);
    State().identifier.clear();
    State().platform = RuntimePlatform::LinuxPlayer;
    State().reachabilityOverride.reset();
    State().reachabilityProvider = nullptr;
    State().deviceIdOverride.reset();
    State().focused = true;
    State().paused = false;
}

void ApplicationDetail::SetFocused(bool value) {
    State().focused.store(value);
}

void ApplicationDetail::SetPaused(bool value) {
    State().paused.store(value);
}

std::string SystemInfo::DeviceUniqueIdentifier() {
    {
        std::lock_guard lock(State().mutex);
        if (State().deviceIdOverride) {
            return *State().deviceIdOverride;
        }
    }
    // The user id sets apart the users of one machine, as in "abc:1000" and "abc:1001".
    std::string source = MachineId() + ":" + std::to_string(::getuid());
    std::ostringstream hex;
    // Two hashes of the same text with different seeds give 16 digits each. setw lasts for one
    // output only and is therefore repeated; a hash of 0x1f prints as 000000000000001f, which
    // keeps the length at 32.
    hex << std::hex << std::setfill('0') << std::setw(16) << Fnv1a(source, 14695981039346656037ull)
        << std::setw(16) << Fnv1a(source, 0x84222325cbf29ce4ull ^ 0x9e3779b97f4a7c15ull);
    return hex.str();
}

void SystemInfo::SetDeviceUniqueIdentifierOverride(std::optional<std::string> value) {
    std::lock_guard lock(State().mutex);
    State().deviceIdOverride = std::move(value);
}

} // namespace Platform::Runtime
