#pragma once

#include "platform/sdk/Properties.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace Platform::Sdk {

// Where and how the analytics stand-ins record their events.
struct AnalyticsOptions {
    // Folder of product.jsonl / app.jsonl (the player passes DATA/analytics); created when missing.
    // Empty: nothing is written.
    std::filesystem::path Directory;
    // Seconds on the scaled game clock; empty: the current engine's clock (0 without one).
    std::function<double()> GameClock;
    // Wall clock for the "time" member; empty: the system clock.
    std::function<std::chrono::system_clock::time_point()> WallClock;
    // Called after each line that reached a file (see JsonLinesFile); empty: nothing.
    std::function<void()> Appended;
};

} // namespace Platform::Sdk

namespace Platform::Sdk {

// Seconds on the engine's scaled game clock.
double EngineGameClock();

namespace Detail {
// Appends the start of every event line, up to the properties object: {"time": ..., "clock": ...,
// "event": ..., "properties":
void AppendEventHead(std::string& line, const AnalyticsOptions& options, std::string_view eventName);
// Appends the end every event line shares: the user properties when there are any, then the brace.
void AppendEventEnd(std::string& line, const Properties& userProperties);
} // namespace Detail

} // namespace Platform::Sdk
