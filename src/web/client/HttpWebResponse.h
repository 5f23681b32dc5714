#pragma once

#include "web/client/HttpStatusCode.h"
#include "web/utilities/OrderedDictionary.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Kelvane::Web::Client {

using Dictionary = Utilities::OrderedDictionary;

// One HTTP response. Body and RawData are empty optionals (null) when there was no body to read;
// Headers may be null. Shared, never changed after construction.
class HttpWebResponse {
public:
    HttpWebResponse(std::int32_t statusCode, std::optional<std::string> body,
                    std::optional<std::vector<std::uint8_t>> rawData, std::shared_ptr<Dictionary> headers)
        : StatusCode(statusCode), Body(std::move(body)), RawData(std::move(rawData)),
          Headers(std::move(headers)) {}
    HttpWebResponse(HttpStatusCode statusCode, std::optional<std::string> body,
                    std::optional<std::vector<std::uint8_t>> rawData, std::shared_ptr<Dictionary> headers)
        : HttpWebResponse(static_cast<std::int32_t>(statusCode), std::move(body), std::move(rawData),
                          std::move(headers)) {}

    const std::int32_t StatusCode;
    const std::optional<std::string> Body;
    const std::optional<std::vector<std::uint8_t>> RawData;
    const std::shared_ptr<Dictionary> Headers;
};

using HttpWebResponsePtr = std::shared_ptr<const HttpWebResponse>;

} // namespace Kelvane::Web::Client
