#pragma once

#include "web/utilities/ILogger.h"

namespace Kelvane::Web::Utilities {

// The logger of every request and client that was given none: writes nothing.
class EmptyLogger final : public Client::Loggers::ILogger {
public:
    void Write(const std::string&, const std::string&) override {}
};

} // namespace Kelvane::Web::Utilities
