#include "web/loggers/WebClientLogger.h"

#include "platform/engine/Log.h"

namespace Integrations::Loggers {

void WebClientLogger::Write(const std::string& tag, const std::string& message) {
    // Requests and responses are logged laid out in lines, the curl command last.
    Platform::Runtime::Log::WriteLines(Platform::Runtime::LogLevel::Info, "[HTTP] " + tag + ": " + message);
}

} // namespace Integrations::Loggers
