/*
 * Turns configuration text into key and text pairs. The size and nesting checks run on the raw
 * text before the parser does, then the root must be an object, and then its members are converted
 * by type. A failed check fills `error` and returns false, while a member of an unsupported type
 * only adds an entry to Problems.
 */
#include "platform/sdk/RemoteConfigDocument.h"

#include "platform/engine/JsonDepth.h"
#include "platform/sdk/Properties.h"

#include <nlohmann/json.hpp>

namespace Platform::Sdk {

bool RemoteConfigDocument::Parse(std::string_view text, RemoteConfigDocument& document, std::string& error) {
    // Reset first, so a failed parse leaves an empty document and not the earlier contents.
    document = {};
    if (text.size() > MaxBytes) {
        error = "the document is larger than " + std::to_string(MaxBytes) + " bytes";
        return false;
    }
    if (!Runtime::IsWithinJsonDepth(text)) {
        error = "the document is " + Runtime::JsonDepthProblem();
        return false;
    }
    // With exceptions turned off by the last argument, bad syntax yields a discarded value.
    const auto json = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (json.is_discarded()) {
        error = "the document is not JSON";
        return false;
    }
    if (!json.is_object()) {
        error = "the document is not a JSON object";
        return false;
    }
    for (const auto& [key, value] : json.items()) {
        if (value.is_string()) {
            document.Values.emplace_back(key, value.get<std::string>());
        } else if (value.is_boolean()) {
            // The unsigned test comes before the integer one, which also accepts unsigned numbers:
            // 18446744073709551615 does not fit std::int64_t.
            document.Values.emplace_back(key, value.get<bool>() ? "true" : "false");
        } else if (value.is_number_unsigned()) {
            document.Values.emplace_back(key, std::to_string(value.get<std::uint64_t>()));
        } else if (value.is_number_integer()) {
            document.Values.emplace_back(key, std::to_string(value.get<std::int64_t>()));
        } else if (value.is_number_float()) {
            document.Values.emplace_back(key, ToInvariantText(value.get<double>()));
        } else {
            // Null, arrays and nested objects end here; dumping the key as JSON quotes and escapes
            // it.
            document.Problems.push_back(
                "the value of " +
                nlohmann::json(key).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
                " is not text, a number or a boolean");
        }
    }
    return true;
}

} // namespace Platform::Sdk
