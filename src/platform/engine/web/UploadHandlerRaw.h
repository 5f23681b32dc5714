#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::Runtime {

// Request body bytes with an optional content type (used when the request sets no Content-Type).
class UploadHandlerRaw {
public:
    explicit UploadHandlerRaw(std::vector<std::uint8_t> dataIn) : data(std::move(dataIn)) {}
    explicit UploadHandlerRaw(std::string_view text) : data(text.begin(), text.end()) {}

    const std::vector<std::uint8_t>& Data() const { return data; }
    const std::string& ContentType() const { return contentType; }
    void SetContentType(std::string value) { contentType = std::move(value); }

private:
    std::vector<std::uint8_t> data;
    std::string contentType;
};

} // namespace Platform::Runtime
