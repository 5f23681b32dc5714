/*
 * Computes a table-driven CRC-32 of a name: the 256-entry table is built at compile time, then
 * each byte costs one lookup.
 */
#include "platform/engine/animation/AnimatorHash.h"

#include <array>
#include <cstdint>

namespace Platform::Runtime {

namespace {
constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k) {
            c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        }
        table[i] = c;
    }
    return table;
}
constexpr auto CrcTable = MakeCrcTable();
} // namespace

int AnimatorHash(std::string_view name) {
    // An empty name hashes to 0, because the final XOR cancels this all-ones start value.
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char c : name) {
        crc = CrcTable[(crc ^ static_cast<std::uint8_t>(c)) & 0xFFu] ^ (crc >> 8);
    }
    // Modular conversion: the same bit pattern, read as signed.
    return static_cast<int>(crc ^ 0xFFFFFFFFu);
}

} // namespace Platform::Runtime
