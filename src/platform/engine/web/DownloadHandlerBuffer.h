#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Platform::Runtime {

// Collects the response body in memory.
class DownloadHandlerBuffer {
public:
    const std::vector<std::uint8_t>& Data() const { return data; }
    // The body as text; bytes are passed through unchanged (UTF-8 expected).
    std::string Text() const { return std::string(data.begin(), data.end()); }

    void Append(const char* bytes, std::size_t size) { data.insert(data.end(), bytes, bytes + size); }
    void Clear() { data.clear(); }

private:
    std::vector<std::uint8_t> data;
};

} // namespace Platform::Runtime
