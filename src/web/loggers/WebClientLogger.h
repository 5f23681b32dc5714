#pragma once

#include "web/utilities/ILogger.h"

namespace Integrations::Loggers {

// Writes the web client's logs to the engine log as information lines: "[HTTP] <tag>: <message>".
class WebClientLogger final : public Kelvane::Web::Client::Loggers::ILogger {
public:
    WebClientLogger() = default;
    void Write(const std::string& tag, const std::string& message) override;
};

} // namespace Integrations::Loggers
