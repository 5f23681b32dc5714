#pragma once

#include <string>

namespace Kelvane::Web::Client::Loggers {

// Where the web client writes its request, response and error logs.
class ILogger {
public:
    virtual ~ILogger() = default;
    virtual void Write(const std::string& tag, const std::string& message) = 0;
};

} // namespace Kelvane::Web::Client::Loggers
