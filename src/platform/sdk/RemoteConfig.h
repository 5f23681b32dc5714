#pragma once

#include "platform/sdk/Properties.h"
#include "platform/sdk/Task.h"

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace Platform::Runtime {
class EngineLink;
}

namespace Platform::Sdk {

enum class FetchStatus { Success = 0, Failure = 1, Pending = 2, NeverFetched = 3 };
enum class FetchFailureReason { Invalid = 0, Throttled = 1, Error = 2 };
enum class ValueSource { StaticValue = 0, DefaultValue = 1, RemoteValue = 2 };
const char* ValueSourceName(ValueSource source);

using WallTime = std::chrono::system_clock::time_point;

// "2026-12-22T19:56:29Z" (UTC, whole seconds).
std::string FormatDateTime(WallTime time);

struct ConfigInfo {
    FetchStatus LastFetchStatus = FetchStatus::NeverFetched;
    FetchFailureReason LastFetchFailureReason = FetchFailureReason::Invalid;
    WallTime ThrottledEndTime{};
    WallTime FetchTime{};
};

struct ConfigValue {
    std::string StringValue;
    ValueSource Source = ValueSource::StaticValue;
};

class FetchFailedException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class FetchThrottledException : public std::runtime_error {
public:
    explicit FetchThrottledException(WallTime until)
        : std::runtime_error("fetch throttled until " + FormatDateTime(until)), ThrottledEndTime(until) {}
    WallTime ThrottledEndTime;
};

struct RemoteConfigOptions {
    // Where the document comes from: file:///path, http://... or https://...; empty: nowhere, every
    // fetch fails.
    std::string Address;
    // An http(s) fetch that takes longer fails.
    int TimeoutSeconds = 10;
    // More fetches from the service than this inside the window are throttled, like a real service.
    int MaxFetchesPerWindow = 5;
    std::chrono::seconds ThrottleWindow{3600};
    // Empty: the system clock.
    std::function<WallTime()> WallClock;
    // The runtime whose web request carries http(s) fetches; empty: the engine current at
    // construction.
    std::shared_ptr<Runtime::EngineLink> Runtime;
};

// The remote-configuration service on this machine: defaults, a JSON document fetched from an address,
// activation, fetch information and values with their source. Safe to call from any thread; fetch
// tasks complete on a worker thread. Own it through a std::shared_ptr (a fetch keeps it alive until it
// ends). The members are virtual so tests can stand in for the service.
class RemoteConfig : public std::enable_shared_from_this<RemoteConfig> {
public:
    explicit RemoteConfig(RemoteConfigOptions options = {});
    virtual ~RemoteConfig() = default;

    // The process's shared instance (created on first use with default options).
    static std::shared_ptr<RemoteConfig> DefaultInstance();
    static void SetDefaultInstance(std::shared_ptr<RemoteConfig> instance);

    virtual void SetDefaults(const Properties& defaults);
    // Values fetched less than `cacheExpiration` ago are answered from the cache; zero always asks
    // the service.
    virtual Task<TaskDone> FetchAsync(std::chrono::seconds cacheExpiration);
    // Makes the last fetched values the active ones; false when there was nothing new.
    virtual bool Activate();
    virtual ConfigInfo Info() const;
    // Every key with a default or an active remote value, in alphabetical order.
    virtual std::vector<std::string> Keys() const;
    virtual ConfigValue GetValue(const std::string& key) const;

    RemoteConfigOptions Options() const;

private:
    struct Fetched {
        std::map<std::string, std::string> Values;
        std::uint64_t Serial = 0;
    };

    WallTime Now() const;
    void Load(const std::string& address,
              std::function<void(bool ok, std::string body, std::string error)> done);
    void Finish(TaskCompletionSource<TaskDone> completion, bool ok, const std::string& body,
                std::string error);

    mutable std::mutex mutex;
    RemoteConfigOptions options;
    std::map<std::string, std::string> defaults;
    std::map<std::string, std::string> active;
    Fetched fetched;
    std::uint64_t activeSerial = 0;
    ConfigInfo info;
    std::deque<WallTime> recentFetches;
    int pending = 0;
};

} // namespace Platform::Sdk
