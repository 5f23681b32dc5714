#pragma once

#include <cstdint>
#include <string_view>

namespace Kelvane::Web::Client::Methods {

enum class HttpMethod : std::int32_t { Get = 0, Delete = 1, Post = 2, Put = 3, Patch = 4 };

// "Get", "Delete", ...: the member name.
constexpr std::string_view MemberName(HttpMethod method) {
    switch (method) {
    case HttpMethod::Get:
        return "Get";
    case HttpMethod::Delete:
        return "Delete";
    case HttpMethod::Post:
        return "Post";
    case HttpMethod::Put:
        return "Put";
    case HttpMethod::Patch:
        return "Patch";
    }
    return "Unknown";
}

// "GET", "DELETE", ...: the member name in upper case, as written on the wire and in logs.
constexpr std::string_view UpperName(HttpMethod method) {
    switch (method) {
    case HttpMethod::Get:
        return "GET";
    case HttpMethod::Delete:
        return "DELETE";
    case HttpMethod::Post:
        return "POST";
    case HttpMethod::Put:
        return "PUT";
    case HttpMethod::Patch:
        return "PATCH";
    }
    return "UNKNOWN";
}

} // namespace Kelvane::Web::Client::Methods
