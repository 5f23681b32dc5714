/*
 * Records app events as JSON lines, each built from a head, the event's own properties and a
 * shared tail. The tail holds the screen and user properties and is rebuilt when either changes,
 * so logging an event only copies it. One mutex guards that state, the line buffer and the order
 * of appends.
 */
#include "platform/sdk/AppAnalytics.h"

#include "platform/engine/Log.h"
#include "platform/sdk/InstanceSlot.h"

namespace Platform::Sdk {

namespace {

// A rare huge event should not pin its buffer for the rest of the run.
constexpr std::size_t MaxKeptLineCapacity = 64 * 1024;

} // namespace

AppAnalytics::AppAnalytics(AnalyticsOptions analyticsOptions) : options(std::move(analyticsOptions)) {
    // Write appends the tail as it stands, so it must be valid before the first event.
    UpdateLineTail();
    if (!options.Directory.empty()) {
        file = std::make_unique<JsonLinesFile>(options.Directory / std::string(FileName), options.Appended);
        // A file that did not open is kept; its Append returns false and the events are lost.
        if (!file->IsOpen()) {
            Runtime::Log::Warning("App analytics cannot write to " + file->Path().string() + ": it " +
                                  file->Problem());
        } else if (file->RepairedBytes() > 0) {
            Runtime::Log::Warning("App analytics mended torn lines of " + file->Path().string() + " (" +
                                  std::to_string(file->RepairedBytes()) + " bytes dropped)");
        }
    }
}

std::shared_ptr<AppAnalytics> AppAnalytics::GetInstance() {
    return InstanceSlot<AppAnalytics>::GetOrMake();
}

void AppAnalytics::SetInstance(std::shared_ptr<AppAnalytics> instance) {
    InstanceSlot<AppAnalytics>::Exchange(std::move(instance));
}

void AppAnalytics::SetUserProperty(std::string name, std::string value) {
    std::lock_guard lock(mutex);
    userProperties.Set(std::move(name), std::move(value));
    UpdateLineTail();
}

void AppAnalytics::SetCurrentScreen(std::string name, std::string className) {
    {
        // The inner scope releases the mutex before Write, which locks it again and would
        // otherwise block on itself.
        std::lock_guard lock(mutex);
        screenName = name;
        screenClass = className;
        UpdateLineTail();
    }
    // The tail is already updated, so the screen_view line carries the new screen in its own
    // "screen" member too.
    Write(EventScreenView, {{std::string(ParameterScreenName), std::move(name)},
                            {std::string(ParameterScreenClass), std::move(className)}});
}

void AppAnalytics::LogEvent(std::string_view eventName) {
    Write(eventName, {});
}

void AppAnalytics::LogEvent(std::string_view eventName, const std::vector<Parameter>& parameters) {
    Write(eventName, parameters);
}

void AppAnalytics::Write(std::string_view eventName, const std::vector<Parameter>& parameters) {
    if (!file) {
        return;
    }
    Properties values;
    for (const auto& parameter : parameters) {
        values.Set(parameter.Name, parameter.Value);
    }
    std::lock_guard lock(mutex);
    // Appended under the lock, so one buffer serves every line and lines keep their stamp order.
    lineBuffer.clear();
    Detail::AppendEventHead(lineBuffer, options, eventName);
    Json::AppendObject(lineBuffer, values);
    lineBuffer += lineTail;
    // The Appended hook runs inside this call with the mutex held, so it must not log an event or
    // read the current screen here.
    file->Append(lineBuffer);
    if (lineBuffer.capacity() > MaxKeptLineCapacity) {
        lineBuffer = std::string();
    }
}

void AppAnalytics::UpdateLineTail() {
    // Starts with a comma because it follows the closing brace of the properties object.
    lineTail = ", \"screen\": ";
    Json::AppendQuoted(lineTail, screenName);
    lineTail += ", \"screen_class\": ";
    Json::AppendQuoted(lineTail, screenClass);
    Detail::AppendEventEnd(lineTail, userProperties);
}

std::string AppAnalytics::CurrentScreen() const {
    std::lock_guard lock(mutex);
    return screenName;
}

std::filesystem::path AppAnalytics::FilePath() const {
    return file ? file->Path() : std::filesystem::path{};
}

} // namespace Platform::Sdk
