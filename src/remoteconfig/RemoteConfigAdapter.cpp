/*
 * Runs the remote configuration sequence whenever the ready signal arrives: the defaults go in, a
 * fetch starts, and its continuation activates the values on success, logs the outcome, lists the
 * keys and raises a counter kept per engine. The steps are static and hand the SDK handle along,
 * so none of them needs a living adapter. Lookups go straight to the SDK and do not wait for the
 * sequence.
 */
#include "remoteconfig/RemoteConfigAdapter.h"

#include "platform/engine/EngineContext.h"
#include "platform/engine/Log.h"
#include "remoteconfig/CloudAppAdapter.h"

#include <atomic>

namespace Tavrin::Base::Framework::RemoteConfig::Infrastructure {

using Platform::Runtime::Log;
namespace Sdk = Platform::Sdk;

namespace {

// Per engine; counted on the pool thread that completes a fetch.
struct Fetches {
    std::atomic<int> completed{0};
};
std::atomic<int>& CompletedCount() {
    return Platform::Runtime::EngineContext::Current().Get<Fetches>().completed;
}

// An empty handle is resolved at use, not at construction, so it can stay empty until the signal
// or a lookup needs the SDK.
std::shared_ptr<Sdk::RemoteConfig> Resolve(const std::shared_ptr<Sdk::RemoteConfig>& sdk) {
    return sdk ? sdk : Sdk::RemoteConfig::DefaultInstance();
}

} // namespace

RemoteConfigAdapter::RemoteConfigAdapter(std::shared_ptr<Domain::RemoteConfigDefaults> defaults)
    : RemoteConfigAdapter(std::move(defaults), nullptr,
                          Cloud::Infrastructure::CloudAppAdapter::InitializedEmitter()) {}

RemoteConfigAdapter::RemoteConfigAdapter(std::shared_ptr<Domain::RemoteConfigDefaults> defaults,
                                         std::shared_ptr<Sdk::RemoteConfig> remoteConfig,
                                         Platform::Rx::Observable<Platform::Rx::Unit> initialized)
    : sdk(std::move(remoteConfig)) {
    // The subscription alone holds the defaults; it lasts for the process, like the adapter.
    initialized.Subscribe([defaults, remote = sdk] {
        // Null defaults skip the whole sequence, the fetch included, so the completed count does
        // not move either.
        if (defaults) {
            Initialize(*defaults, Resolve(remote));
        }
    });
}

std::string RemoteConfigAdapter::GetValue(const std::string& key) {
    return Resolve(sdk)->GetValue(key).StringValue;
}

// Defaults are set before the fetch starts, so a lookup made while it is under way can already
// find them. The continuation holds its own handle, which keeps the instance alive until the
// outcome is handled.
void RemoteConfigAdapter::Initialize(const Domain::RemoteConfigDefaults& defaults, const SdkHandle& remote) {
    InitializeDefaults(defaults, remote);
    auto task = FetchDataAsync(remote);
    task.ContinueWith([remote](const Sdk::Task<Sdk::TaskDone>& done) { FetchComplete(done, remote); });
}

void RemoteConfigAdapter::InitializeDefaults(const Domain::RemoteConfigDefaults& defaults,
                                             const SdkHandle& remote) {
    Log::Info("RemoteConfig setting defaults...");
    remote->SetDefaults(defaults.Get());
    Log::Info("RemoteConfig defaults set.");
}

Sdk::Task<Sdk::TaskDone> RemoteConfigAdapter::FetchDataAsync(const SdkHandle& remote) {
    Log::Info("Fetching data...");
    // Zero: always ask the service, never the cache.
    return remote->FetchAsync(std::chrono::seconds(0));
}

// The task's state only picks the first log line; what happens next depends on the status the SDK
// reports. A faulted task with a throttled failure therefore logs both the error and the time the
// throttling ends.
void RemoteConfigAdapter::FetchComplete(const Sdk::Task<Sdk::TaskDone>& task, const SdkHandle& remote) {
    if (task.IsCanceled()) {
        Log::Info("Fetch canceled.");
    } else if (task.IsFaulted()) {
        Log::Info("Fetch encountered an error.");
    } else if (task.IsCompleted()) {
        Log::Info("Fetch completed successfully!");
    }

    const auto info = remote->Info();
    switch (info.LastFetchStatus) {
    case Sdk::FetchStatus::Success:
        // Must precede the listing below, which reads the values back through the same handle.
        remote->Activate();
        Log::Info("Remote data loaded and ready (last fetch time " + Sdk::FormatDateTime(info.FetchTime) +
                  ").");
        break;
    case Sdk::FetchStatus::Failure:
        switch (info.LastFetchFailureReason) {
        case Sdk::FetchFailureReason::Throttled:
            Log::Info("Fetch throttled until " + Sdk::FormatDateTime(info.ThrottledEndTime));
            break;
        case Sdk::FetchFailureReason::Error:
            Log::Info("Fetch failed for unknown reason");
            break;
        default:
            break;
        }
        break;
    case Sdk::FetchStatus::Pending:
        Log::Info("Latest Fetch call still pending.");
        break;
    default:
        break;
    }
    DisplayAllKeys(remote);
    // Counts handled outcomes, not successes: a canceled or throttled fetch adds 1 too. Coming
    // last, it tells a waiting reader that the activation call and the listing are done.
    ++CompletedCount();
}

int RemoteConfigAdapter::CompletedFetches() {
    return CompletedCount().load();
}

void RemoteConfigAdapter::DisplayAllKeys(const SdkHandle& remote) {
    Log::Info("Current Keys:");
    std::string text;
    for (const auto& key : remote->Keys()) {
        const auto value = remote->GetValue(key);
        text += "    " + Log::Excerpt(key) + " = " + Log::Excerpt(value.StringValue) + " (" +
                Sdk::ValueSourceName(value.Source) + ")\n";
    }
    Log::WriteLines(Platform::Runtime::LogLevel::Info, text);
}

} // namespace Tavrin::Base::Framework::RemoteConfig::Infrastructure
