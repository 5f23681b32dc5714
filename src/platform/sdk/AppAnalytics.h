#pragma once

#include "platform/sdk/AnalyticsOptions.h"
#include "platform/sdk/JsonLines.h"
#include "platform/sdk/Properties.h"

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::Sdk {

// App-analytics stand-in: every event becomes one line of Directory/app.jsonl:
// {"time": ..., "clock": ..., "event": ..., "properties": {name: text, ...}, "screen": ..., "screen_class":
// ...
//  [, "user_properties": {...}]}
// Setting the current screen is itself recorded as a "screen_view" event. Thread-safe.
class AppAnalytics {
public:
    struct Parameter {
        std::string Name;
        std::string Value;
    };

    static constexpr std::string_view FileName = "app.jsonl";

    // Predefined names.
    static constexpr std::string_view EventSelectContent = "select_content";
    static constexpr std::string_view EventAppOpen = "app_open";
    static constexpr std::string_view EventScreenView = "screen_view";
    static constexpr std::string_view ParameterContentType = "content_type";
    static constexpr std::string_view ParameterItemId = "item_id";
    static constexpr std::string_view ParameterScreenName = "screen_name";
    static constexpr std::string_view ParameterScreenClass = "screen_class";

    explicit AppAnalytics(AnalyticsOptions options = {});

    // The shared instance behind the SDK's static operations; until the player sets one, a default that
    // writes nothing.
    static std::shared_ptr<AppAnalytics> GetInstance();
    static void SetInstance(std::shared_ptr<AppAnalytics> instance);

    void SetUserProperty(std::string name, std::string value);
    void SetCurrentScreen(std::string screenName, std::string screenClass);
    void LogEvent(std::string_view eventName);
    void LogEvent(std::string_view eventName, const std::vector<Parameter>& parameters);

    std::string CurrentScreen() const;
    std::filesystem::path FilePath() const;

private:
    void Write(std::string_view eventName, const std::vector<Parameter>& parameters);
    void UpdateLineTail();

    AnalyticsOptions options;
    std::unique_ptr<JsonLinesFile> file;
    mutable std::mutex mutex;
    std::string screenName;
    std::string screenClass;
    Properties userProperties;
    // What follows the properties in every line; it changes only with the screen or user properties.
    std::string lineTail;
    // Reused for every line, under the mutex.
    std::string lineBuffer;
};

} // namespace Platform::Sdk
