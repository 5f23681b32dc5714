#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Platform::Sdk {

// A remote-configuration document: one JSON object whose members are the keys; text, number and
// boolean values are kept in their text form; any other value is left out and named in Problems.
struct RemoteConfigDocument {
    static constexpr std::size_t MaxBytes = 1 << 20;

    std::vector<std::pair<std::string, std::string>> Values;
    std::vector<std::string> Problems;

    // False (and `error` says why) for text that is not a JSON object or is too large.
    static bool Parse(std::string_view text, RemoteConfigDocument& document, std::string& error);
};

} // namespace Platform::Sdk
