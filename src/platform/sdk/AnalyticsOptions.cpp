/*
 * Writes the opening and closing text that event lines share. A caller must run AppendEventHead,
 * append its own properties object, then run AppendEventEnd; only that order leaves a complete
 * JSON object.
 */
#include "platform/sdk/AnalyticsOptions.h"

#include "platform/engine/Engine.h"
#include "platform/sdk/JsonLines.h"

namespace Platform::Sdk {

double EngineGameClock() {
    return Runtime::Time::ScaledTime();
}

namespace Detail {

void AppendEventHead(std::string& line, const AnalyticsOptions& options, std::string_view eventName) {
    const auto now = options.WallClock ? options.WallClock() : std::chrono::system_clock::now();
    const double clock = options.GameClock ? options.GameClock() : EngineGameClock();
    line += "{\"time\": \"";
    Json::AppendUtcTimestamp(line, now);
    line += "\", \"clock\": ";
    Json::AppendNumber(line, clock);
    line += ", \"event\": ";
    Json::AppendQuoted(line, eventName);
    line += ", \"properties\": ";
}

void AppendEventEnd(std::string& line, const Properties& userProperties) {
    // Without user properties the member is left out altogether, instead of appearing as an empty
    // object.
    if (!userProperties.Empty()) {
        line += ", \"user_properties\": ";
        Json::AppendObject(line, userProperties);
    }
    line += '}';
}

} // namespace Detail

} // namespace Platform::Sdk
