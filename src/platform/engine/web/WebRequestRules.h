#pragma once

#include "platform/ascii/AsciiText.h"
#include "platform/engine/web/WebRequest.h"

#include <algorithm>
#include <string>

// What both transports decide the same way about a request before it leaves.
namespace Platform::Runtime::WebRequestRules {

inline bool HasHeader(const WebRequest::HeaderList& headers, const std::string& name) {
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto& header) { return Ascii::EqualsIgnoreCase(header.first, name); });
}

// Methods that carry no body unless an upload handler is attached.
inline bool IsBodylessMethod(const std::string& method) {
    return method == "GET" || method == "HEAD" || method == "DELETE" || method == "OPTIONS" ||
           method == "TRACE";
}

} // namespace Platform::Runtime::WebRequestRules
