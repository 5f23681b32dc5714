#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Platform::Runtime {

// Collects the response body in memory, up to MaxBytes(): a longer body fails the transfer
// instead of filling memory with whatever a broken or hostile server sends.
class DownloadHandlerBuffer {
public:
    static constexpr std::size_t DefaultMaxBytes = std::size_t{16} << 20;

    std::size_t MaxBytes() const { return maxBytes; }
    void SetMaxBytes(std::size_t value) { maxBytes = value; }

    const std::vector<std::uint8_t>& Data() const { return data; }
    // The body as text; bytes are passed through unchanged (UTF-8 expected).
    std::string Text() const { return std::string(data.begin(), data.end()); }

    // False (and nothing kept) when the bytes would pass MaxBytes().
    bool Append(const char* bytes, std::size_t size) {
        if (size > maxBytes - data.size()) {
            return false;
        }
        data.insert(data.end(), bytes, bytes + size);
        return true;
    }
    void Clear() { data.clear(); }

private:
    std::vector<std::uint8_t> data;
    std::size_t maxBytes = DefaultMaxBytes;
};

} // namespace Platform::Runtime
