/*
 * Turns each logged event into one JSON line, appends it to a file when a directory was given, and
 * keeps the latest line of chosen events in memory. A line is a head made from the options and
 * event name, then the properties, then a cached tail with the user, key fingerprint and user
 * properties. Whatever changes a part of that tail rebuilds it under the same mutex, so logging an
 * event only copies it. Initialize has to come before LogEvent, which otherwise drops the event.
 * The file pointer is set in the constructor alone and read afterwards.
 */
#include "platform/sdk/ProductAnalytics.h"

#include "platform/engine/Log.h"
#include "platform/sdk/InstanceSlot.h"
#include "platform/sdk/Sha256.h"

#include <algorithm>

namespace Platform::Sdk {

namespace {

// Takes the first four digest bytes, high half first, so bytes 0x0a 0xf3 begin the text as "0af3".
// The result is 15 characters for any key, the empty one included.
std::string Fingerprint(std::string_view key) {
    const auto digest = Sha256(key);
    static const char hex[] = "0123456789abcdef";
    std::string out = "sha256:";
    for (int i = 0; i < 4; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 0xF];
    }
    return out;
}

// A rare huge event should not pin its buffer for the rest of the run.
constexpr std::size_t MaxKeptLineCapacity = 64 * 1024;

} // namespace

ProductAnalytics::ProductAnalytics(AnalyticsOptions analyticsOptions) : options(std::move(analyticsOptions)) {
    // EventLine may be called before any setter, so the tail has to be complete JSON from the
    // start; user and key are empty strings in it then.
    UpdateLineTail();
    if (!options.Directory.empty()) {
        file = std::make_unique<JsonLinesFile>(options.Directory / std::string(FileName), options.Appended);
        // A file that failed to open stays as a non-null object, which is why IsWriting tests both
        // the pointer and IsOpen().
        if (!file->IsOpen()) {
            Runtime::Log::Warning("Product analytics cannot write to " + file->Path().string() + ": it " +
                                  file->Problem());
        } else if (file->RepairedBytes() > 0) {
            Runtime::Log::Warning("Product analytics mended torn lines of " + file->Path().string() + " (" +
                                  std::to_string(file->RepairedBytes()) + " bytes dropped)");
        }
    }
}

std::shared_ptr<ProductAnalytics> ProductAnalytics::GetInstance() {
    return InstanceSlot<ProductAnalytics>::GetOrMake();
}

void ProductAnalytics::SetInstance(std::shared_ptr<ProductAnalytics> instance) {
    InstanceSlot<ProductAnalytics>::Exchange(std::move(instance));
}

void ProductAnalytics::SetLogging(bool enabled) {
    std::lock_guard lock(mutex);
    logging = enabled;
}

void ProductAnalytics::Initialize(std::string_view apiKey) {
    std::string fingerprint = Fingerprint(apiKey);
    bool echo = false;
    {
        std::lock_guard lock(mutex);
        initialized = true;
        keyFingerprint = fingerprint;
        UpdateLineTail();
        // Copied under the lock so that the log call below runs after the lock is released.
        echo = logging;
    }
    // An empty key still counts as initialised and events flow; the warning appears whether or not
    // logging is on.
    if (apiKey.empty()) {
        Runtime::Log::Warning("Product analytics initialised with an empty API key");
    } else if (echo) {
        Runtime::Log::Info("Product analytics initialised, key " + fingerprint);
    }
}

void ProductAnalytics::SetUserId(std::string id) {
    std::lock_guard lock(mutex);
    userId = std::move(id);
    UpdateLineTail();
}

void ProductAnalytics::SetUserProperty(std::string property, std::string value) {
    std::lock_guard lock(mutex);
    userProperties.Set(std::move(property), std::move(value));
    UpdateLineTail();
}

void ProductAnalytics::LogEvent(std::string_view eventName, const Properties& properties) {
    bool echo = false;
    {
        std::lock_guard lock(mutex);
        if (!initialized) {
            if (!warnedUninitialized) {
                warnedUninitialized = true;
                Runtime::Log::Warning("Product analytics is not initialised; events are dropped");
            }
            return;
        }
        echo = logging;
        // Equals end() when KeepLastLine has not named this event; with no file either, no line is
        // built at all.
        const auto kept = std::find_if(lastLines.begin(), lastLines.end(),
                                       [&](const auto& entry) { return entry.first == eventName; });
        if (file || kept != lastLines.end()) {
            // Appended under the lock, so one buffer serves every line and lines keep their stamp order.
            lineBuffer.clear();
            AppendEventLine(lineBuffer, eventName, properties);
            if (file) {
                file->Append(lineBuffer);
            }
            // Independent of the file, so LastLine also works on an instance without a directory.
            if (kept != lastLines.end()) {
                kept->second = lineBuffer;
            }
            // clear() keeps the capacity, so only replacing the string gives the memory back.
            if (lineBuffer.capacity() > MaxKeptLineCapacity) {
                lineBuffer = std::string();
            }
        }
    }
    if (echo) {
        Runtime::Log::Info("Product analytics event " + std::string(eventName) + " " +
                           Json::Object(properties));
    }
}

void ProductAnalytics::KeepLastLine(std::string eventName) {
    std::lock_guard lock(mutex);
    // Naming an event a second time changes nothing, so a line already kept for it survives.
    if (std::none_of(lastLines.begin(), lastLines.end(),
                     [&](const auto& entry) { return entry.first == eventName; })) {
        lastLines.emplace_back(std::move(eventName), std::nullopt);
    }
}

std::optional<std::string> ProductAnalytics::LastLine(std::string_view eventName) const {
    std::lock_guard lock(mutex);
    for (const auto& [name, line] : lastLines) {
        if (name == eventName) {
            // Still empty when the event was named but not logged since; an event never named
            // gives the same answer below.
            return line;
        }
    }
    return std::nullopt;
}

// Does not ask for initialisation, and builds in its own string because lineBuffer belongs to
// LogEvent.
std::string ProductAnalytics::EventLine(std::string_view eventName, const Properties& properties) const {
    std::string line;
    line.reserve(256); // a typical line, so it is not regrown on the way
    std::lock_guard lock(mutex);
    AppendEventLine(line, eventName, properties);
    return line;
}

// The caller holds the mutex, since lineTail is read here; locking again inside would deadlock.
void ProductAnalytics::AppendEventLine(std::string& line, std::string_view eventName,
                                       const Properties& properties) const {
    Detail::AppendEventHead(line, options, eventName);
    Json::AppendObject(line, properties);
    line += lineTail;
}

// Starts with a comma because it follows the closed properties object: user "u1" gives , "user":
// "u1", "key": and so on. Callers hold the mutex, except the constructor, where nothing else can
// reach the object yet.
void ProductAnalytics::UpdateLineTail() {
    lineTail = ", \"user\": ";
    Json::AppendQuoted(lineTail, userId);
    lineTail += ", \"key\": ";
    Json::AppendQuoted(lineTail, keyFingerprint);
    Detail::AppendEventEnd(lineTail, userProperties);
}

bool ProductAnalytics::IsWriting() const {
    std::lock_guard lock(mutex);
    return file && file->IsOpen();
}

bool ProductAnalytics::IsInitialized() const {
    std::lock_guard lock(mutex);
    return initialized;
}

std::string ProductAnalytics::UserId() const {
    std::lock_guard lock(mutex);
    return userId;
}

std::string ProductAnalytics::KeyFingerprint() const {
    std::lock_guard lock(mutex);
    return keyFingerprint;
}

std::filesystem::path ProductAnalytics::FilePath() const {
    // Needs no lock: the pointer does not change after construction.
    return file ? file->Path() : std::filesystem::path{};
}

} // namespace Platform::Sdk
