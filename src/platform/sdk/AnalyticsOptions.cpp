#include "platform/sdk/AnalyticsOptions.h"

#include "platform/engine/Engine.h"
#include "platform/sdk/JsonLines.h"

namespace Platform::Sdk {

double EngineGameClock() {
    return Runtime::Time::ScaledTime();
}

namespace Detail {

std::string BeginEventLine(const AnalyticsOptions& options, std::string_view eventName,
                           std::string_view properties) {
    const auto now = options.WallClock ? options.WallClock() : std::chrono::system_clock::now();
    const double clock = options.GameClock ? options.GameClock() : EngineGameClock();
    std::string line = "{\"time\": ";
    line += Json::Quote(Json::UtcTimestamp(now));
    line += ", \"clock\": ";
    line += Json::Number(clock);
    line += ", \"event\": ";
    line += Json::Quote(eventName);
    line += ", \"properties\": ";
    line += properties;
    return line;
}

} // namespace Detail

} // namespace Platform::Sdk
