#include "web/loggers/WebClientLogger.h"

#include "platform/engine/Log.h"

namespace Integrations::Loggers {

void WebClientLogger::Write(const std::string& tag, const std::string& message) {
    Platform::Runtime::Log::Info("[HTTP] " + tag + ": " + message);
}

} // namespace Integrations::Loggers
