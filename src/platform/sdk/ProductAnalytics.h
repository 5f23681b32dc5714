#pragma once

#include "platform/sdk/AnalyticsOptions.h"
#include "platform/sdk/JsonLines.h"
#include "platform/sdk/Properties.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Platform::Sdk {

// Product-analytics stand-in: every event becomes one line of Directory/product.jsonl:
// {"time": ..., "clock": ..., "event": ..., "properties": {...}, "user": ..., "key": "sha256:…"[,
// "user_properties": {...}]} The API key itself is never kept or written; only a short fingerprint of it.
// Thread-safe.
class ProductAnalytics {
public:
    static constexpr std::string_view FileName = "product.jsonl";

    explicit ProductAnalytics(AnalyticsOptions options = {});

    // The shared instance the adapters use; until the player sets one, a default that writes nothing.
    static std::shared_ptr<ProductAnalytics> GetInstance();
    static void SetInstance(std::shared_ptr<ProductAnalytics> instance);

    // Echo each event to the engine log.
    void SetLogging(bool enabled);
    // Events logged before initialisation are dropped, as a real SDK would.
    void Initialize(std::string_view apiKey);
    void SetUserId(std::string userId);
    void SetUserProperty(std::string property, std::string value);
    void LogEvent(std::string_view eventName, const Properties& properties);
    // The line LogEvent would write for this event now, without its newline.
    std::string EventLine(std::string_view eventName, const Properties& properties) const;

    // Keeps the last line of that event logged from now on (a summary needs it without re-reading
    // the whole file); LastLine gives it, without its newline, or nothing before one is logged.
    void KeepLastLine(std::string eventName);
    std::optional<std::string> LastLine(std::string_view eventName) const;

    bool IsInitialized() const;
    std::string UserId() const;
    // "sha256:" and the first eight hex digits of the key's SHA-256; empty before initialisation.
    std::string KeyFingerprint() const;
    // Empty when no directory was given.
    std::filesystem::path FilePath() const;
    // Whether events go to the file (a directory was given and the file could be opened).
    bool IsWriting() const;

private:
    void AppendEventLine(std::string& line, std::string_view eventName, const Properties& properties) const;
    void UpdateLineTail();

    AnalyticsOptions options;
    std::unique_ptr<JsonLinesFile> file;
    mutable std::mutex mutex;
    bool logging = false;
    bool initialized = false;
    bool warnedUninitialized = false;
    std::string keyFingerprint;
    std::string userId;
    Properties userProperties;
    // What follows the properties in every line; it changes only with the user, key or user properties.
    std::string lineTail;
    // Event name and its last line, for the events KeepLastLine named.
    std::vector<std::pair<std::string, std::optional<std::string>>> lastLines;
    // Reused for every line, under the mutex.
    std::string lineBuffer;
};

} // namespace Platform::Sdk
