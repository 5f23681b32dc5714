/*
 * Fetches a JSON document of settings, keeps its values aside until they are activated, and
 * answers lookups from active values first and defaults second. A fetch runs FetchAsync, Load,
 * then Finish: the first applies the cache and throttle rules, the second reads a file or posts a
 * web request, the third parses and stores the result and ends the task. Lookups see nothing new
 * until Activate copies the fetched values over. One mutex guards the shared maps, fetch
 * information and counters, and it is released before a load starts or a task ends.
 */
#include "platform/sdk/RemoteConfig.h"

#include "platform/ascii/AsciiText.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/SecretText.h"
#include "platform/engine/web/WebRequest.h"
#include "platform/engine/web/WebRequestAsyncOperation.h"
#include "platform/sdk/InstanceSlot.h"
#include "platform/sdk/RemoteConfigDocument.h"

#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>

namespace Platform::Sdk {

namespace {

bool StartsWith(const std::string& text, std::string_view prefix) {
    // Searching backwards from position 0 can only match at the start, so the rest of the text is
    // not scanned. The comparison is case-sensitive.
    return text.rfind(prefix, 0) == 0;
}

// Addresses may carry credentials (user:password@host) or tokens in the query: the query is left
// out whole, whatever its names, and the user part is masked.
std::string Redacted(const std::string& address) {
    // With neither '?' nor '#' present, find_first_of gives npos and substr keeps the whole
    // address.
    return Runtime::SecretText::MaskUrl(std::string_view(address).substr(0, address.find_first_of("?#")));
}

// file:///absolute/path or file://localhost/absolute/path, percent-decoded.
bool FilePath(const std::string& address, std::string& path, std::string& error) {
    std::string rest = address.substr(7);
    if (StartsWith(rest, "localhost/")) {
        // Erases the nine letters of "localhost" and leaves the slash, which becomes the root of
        // the absolute path.
        rest.erase(0, 9);
    }
    if (rest.empty() || rest.front() != '/') {
        error = "a file address needs an absolute path (file:///...)";
        return false;
    }
    path.clear();
    for (std::size_t i = 0; i < rest.size(); ++i) {
        // Both digits must exist and be hexadecimal, otherwise the '%' is kept as an ordinary
        // character. "%41" gives 4 * 16 + 1 = 65, the letter A, while "%4" at the end of the
        // address stays as it is.
        if (rest[i] == '%' && i + 2 < rest.size() && Platform::Ascii::HexDigitValue(rest[i + 1]) >= 0 &&
            Platform::Ascii::HexDigitValue(rest[i + 2]) >= 0) {
            const char decoded = static_cast<char>(Platform::Ascii::HexDigitValue(rest[i + 1]) * 16 +
                                                   Platform::Ascii::HexDigitValue(rest[i + 2]));
            // A NUL would end the path early once it is handed to the system as a C string, and a
            // different file would be opened.
            if (decoded == '\0') {
                error = "the file address holds a NUL character";
                return false;
            }
            path += decoded;
            i += 2;
        } else {
            path += rest[i];
        }
    }
    return true;
}

void ReadFile(const std::string& address, std::function<void(bool, std::string, std::string)> done) {
    std::string path;
    std::string error;
    if (!FilePath(address, path, error)) {
        done(false, {}, error);
        return;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        done(false, {}, "cannot open the file");
        return;
    }
    std::string body;
    char buffer[8192];
    // The last block is usually short: read then reports failure although gcount is above zero, so
    // the count has to be tested too or the tail would be lost.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        body.append(buffer, static_cast<std::size_t>(in.gcount()));
        // Checked after each block, so an oversized file stops the loop at most one buffer past
        // the limit instead of being loaded whole.
        if (body.size() > RemoteConfigDocument::MaxBytes) {
            done(false, {},
                 "the document is larger than " + std::to_string(RemoteConfigDocument::MaxBytes) + " bytes");
            return;
        }
    }
    if (in.bad()) {
        done(false, {}, "cannot read the file");
        return;
    }
    done(true, std::move(body), {});
}

} // namespace

const char* ValueSourceName(ValueSource source) {
    switch (source) {
    case ValueSource::StaticValue:
        return "StaticValue";
    case ValueSource::DefaultValue:
        return "DefaultValue";
    case ValueSource::RemoteValue:
        return "RemoteValue";
    }
    // Reached only by a number cast to ValueSource that matches no enumerator.
    return "Unknown";
}

std::string FormatDateTime(WallTime time) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm utc{};
    // gmtime_r fills the caller's own struct, whereas gmtime shares one buffer between threads.
    // Years count from 1900 and months from 0, so 126 and 11 print as 2026-12.
    gmtime_r(&seconds, &utc);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
    return text;
}

RemoteConfig::RemoteConfig(RemoteConfigOptions value) : options(std::move(value)) {
    if (!options.Runtime) {
        // The engine is looked up only here. If none is current, the link stays empty and http(s)
        // fetches fail, even when an engine starts later.
        if (auto* engine = Runtime::Engine::CurrentOrNull()) {
            options.Runtime = engine->Link();
        }
    }
}

std::shared_ptr<RemoteConfig> RemoteConfig::DefaultInstance() {
    return InstanceSlot<RemoteConfig>::GetOrMake();
}

void RemoteConfig::SetDefaultInstance(std::shared_ptr<RemoteConfig> instance) {
    InstanceSlot<RemoteConfig>::Exchange(std::move(instance));
}

RemoteConfigOptions RemoteConfig::Options() const {
    std::lock_guard lock(mutex);
    return options;
}

WallTime RemoteConfig::Now() const {
    // Takes no lock, because Finish calls it with the mutex held. For the same reason a custom
    // WallClock must not call back into this object.
    return options.WallClock ? options.WallClock() : std::chrono::system_clock::now();
}

void RemoteConfig::SetDefaults(const Properties& values) {
    // The texts are built before locking, and they replace the earlier defaults as a whole rather
    // than merging with them.
    std::map<std::string, std::string> texts;
    for (const auto& [key, value] : values) {
        texts[key] = ToInvariantText(value);
    }
    std::lock_guard lock(mutex);
    defaults = std::move(texts);
}

Task<TaskDone> RemoteConfig::FetchAsync(std::chrono::seconds cacheExpiration) {
    TaskCompletionSource<TaskDone> completion;
    auto task = completion.GetTask();
    const WallTime now = Now();
    std::string address;
    std::optional<WallTime> throttledUntil;
    {
        std::lock_guard lock(mutex);
        // The cache counts only while the latest outcome is a success, so after a failed or
        // throttled fetch the next call goes on to the throttle check. With an expiration of 60
        // seconds, an age of 59 is answered here and an age of 60 is not.
        if (cacheExpiration.count() > 0 && info.LastFetchStatus == FetchStatus::Success &&
            now - info.FetchTime < cacheExpiration) {
            Rx::Scheduler::ThreadPool()->Schedule([completion]() mutable { completion.SetResult({}); });
            return task;
        }
        // Entries are in the order the fetches began, so expired ones are at the front. With a
        // limit of 5, a window of 3600 and fetches at seconds 0, 10, 20, 30 and 40, a call at 50
        // is refused until 3600; at 3600 the first entry drops out and a fetch is allowed.
        while (!recentFetches.empty() && recentFetches.front() + options.ThrottleWindow <= now) {
            recentFetches.pop_front();
        }
        if (now < info.ThrottledEndTime) {
            throttledUntil = info.ThrottledEndTime;
        } else if (static_cast<int>(recentFetches.size()) >= options.MaxFetchesPerWindow) {
            throttledUntil = recentFetches.front() + options.ThrottleWindow;
        }
        // A refused call is not added to recentFetches, so asking repeatedly does not push the end
        // time further away.
        if (throttledUntil) {
            info.LastFetchStatus = FetchStatus::Failure;
            info.LastFetchFailureReason = FetchFailureReason::Throttled;
            info.ThrottledEndTime = *throttledUntil;
        } else {
            // Counted when it starts, so a fetch that later fails uses up its place in the window
            // as well.
            recentFetches.push_back(now);
            ++pending;
            info.LastFetchStatus = FetchStatus::Pending;
            address = options.Address;
        }
    }
    if (throttledUntil) {
        Rx::Scheduler::ThreadPool()->Schedule([completion, until = *throttledUntil]() mutable {
            completion.SetException(std::make_exception_ptr(FetchThrottledException(until)));
        });
        return task;
    }
    // The completion is copied into the callback, but copies share one task state, so ending it
    // there ends the task returned here.
    Load(address,
         [self = shared_from_this(), completion](bool ok, std::string body, std::string error) mutable {
             self->Finish(completion, ok, body, std::move(error));
         });
    return task;
}

void RemoteConfig::Load(const std::string& address,
                        std::function<void(bool, std::string, std::string)> done) {
    // Answers always arrive on a pool thread, whoever asked.
    auto onPool = [done = std::move(done)](bool ok, std::string body, std::string error) {
        Rx::Scheduler::ThreadPool()->Schedule(
            [done, ok, body = std::move(body), error = std::move(error)] { done(ok, body, error); });
    };
    if (address.empty()) {
        onPool(false, {}, "no document address is set");
    } else if (StartsWith(address, "file://")) {
        Rx::Scheduler::ThreadPool()->Schedule([address, onPool] { ReadFile(address, onPool); });
    } else if (StartsWith(address, "http://") || StartsWith(address, "https://")) {
        const auto link = options.Runtime;
        const int timeout = options.TimeoutSeconds;
        // The posted work can run after this function has returned, so it captures its values by
        // copy and not by reference.
        const bool posted = link && link->With([&](Runtime::Engine& engine) {
            // The engine's web request lives on the main thread.
            engine.Post([address, timeout, onPool] {
                auto request = Runtime::WebRequest::Get(address);
                request->SetTimeout(timeout);
                request->SetRequestHeader("Accept", "application/json");
                auto operation = request->SendWebRequest();
                operation->OnCompleted([request, onPool](Runtime::AsyncOperation&) {
                    // Only status 200 counts as a document; an answer such as 204 or 304 becomes a
                    // failure naming the code.
                    if (request->Result() == Runtime::WebRequestResult::Success &&
                        request->ResponseCode() == 200) {
                        onPool(true,
                               request->DownloadHandler() ? request->DownloadHandler()->Text()
                                                          : std::string(),
                               {});
                    } else if (request->IsNetworkError()) {
                        onPool(false, {}, "network error: " + request->Error());
                    } else {
                        onPool(false, {}, "the server answered " + std::to_string(request->ResponseCode()));
                    }
                });
            });
        });
        if (!posted) {
            onPool(false, {}, "the game runtime is not running");
        }
    } else {
        onPool(false, {}, "the address is neither file:// nor http(s)://");
    }
}

void RemoteConfig::Finish(TaskCompletionSource<TaskDone> completion, bool ok, const std::string& body,
                          std::string error) {
    RemoteConfigDocument document;
    // A document that arrived but does not parse is handled from here on like a failed load, with
    // the parser's error text.
    if (ok && !RemoteConfigDocument::Parse(body, document, error)) {
        ok = false;
    }
    std::string address;
    {
        std::lock_guard lock(mutex);
        address = options.Address;
        --pending;
        if (ok) {
            fetched.Values.clear();
            for (auto& [key, value] : document.Values) {
                // If the document lists a key twice, the later value wins.
                fetched.Values[key] = std::move(value);
            }
            // Raised on every successful fetch, even when the values are unchanged, so the next
            // Activate returns true.
            ++fetched.Serial;
            info.FetchTime = Now();
        } else {
            // Earlier fetched values and FetchTime are left alone, so a failure loses nothing
            // already received.
            info.LastFetchFailureReason = FetchFailureReason::Error;
        }
        // With two fetches under way, the first to end leaves the status at Pending and the last
        // one decides it.
        info.LastFetchStatus = pending > 0 ? FetchStatus::Pending
                               : ok        ? FetchStatus::Success
                                           : FetchStatus::Failure;
    }
    for (const auto& problem : document.Problems) {
        Runtime::Log::Warning("RemoteConfig: " + problem + "; the key is left out");
    }
    // Ending the task runs its continuations on this thread. They may call Activate or GetValue,
    // which lock the same non-recursive mutex, so this must stay outside the locked block.
    if (ok) {
        completion.SetResult({});
    } else {
        const std::string why = "fetch from " + Redacted(address) + " failed: " + error;
        Runtime::Log::Warning("RemoteConfig: " + why);
        completion.SetException(std::make_exception_ptr(FetchFailedException(why)));
    }
}

bool RemoteConfig::Activate() {
    std::lock_guard lock(mutex);
    // Both serials start at 0, so this returns false until a fetch has succeeded.
    if (fetched.Serial == activeSerial) {
        return false;
    }
    // Replaces the whole set: a key absent from the new document falls back to its default.
    active = fetched.Values;
    activeSerial = fetched.Serial;
    return true;
}

ConfigInfo RemoteConfig::Info() const {
    std::lock_guard lock(mutex);
    return info;
}

std::vector<std::string> RemoteConfig::Keys() const {
    std::lock_guard lock(mutex);
    // The map merges keys found in both sets and sorts them by byte value, so "Zoom" comes before
    // "apple".
    std::map<std::string, bool> keys;
    for (const auto& [key, value] : defaults) {
        keys[key] = true;
    }
    for (const auto& [key, value] : active) {
        keys[key] = true;
    }
    std::vector<std::string> list;
    for (const auto& [key, unused] : keys) {
        list.push_back(key);
    }
    return list;
}

ConfigValue RemoteConfig::GetValue(const std::string& key) const {
    std::lock_guard lock(mutex);
    if (const auto found = active.find(key); found != active.end()) {
        return {found->second, ValueSource::RemoteValue};
    }
    if (const auto found = defaults.find(key); found != defaults.end()) {
        return {found->second, ValueSource::DefaultValue};
    }
    // An unknown key gives an empty text marked StaticValue, which lets callers tell it from a key
    // whose stored value is empty.
    return {};
}

} // namespace Platform::Sdk
