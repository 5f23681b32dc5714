#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace TestSupport {

// Undoes the PNG row filters (none, sub, up, average, Paeth) of a decompressed 8-bit RGBA stream:
// `raw` holds each row's filter byte, then its bytes. The tests read our own PNGs back with it.
inline std::vector<std::uint8_t> UnfilterRgba(const std::vector<std::uint8_t>& raw, int width, int height) {
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> pixels(stride * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        const std::uint8_t filter = raw[static_cast<std::size_t>(y) * (stride + 1)];
        const std::uint8_t* in = &raw[static_cast<std::size_t>(y) * (stride + 1) + 1];
        std::uint8_t* row = &pixels[static_cast<std::size_t>(y) * stride];
        const std::uint8_t* above = y > 0 ? &pixels[static_cast<std::size_t>(y - 1) * stride] : nullptr;
        for (std::size_t i = 0; i < stride; ++i) {
            const int a = i >= 4 ? row[i - 4] : 0;
            // From the start of the row above: an offset back from this row would wrap below zero.
            const int b = y > 0 ? above[i] : 0;
            const int c = (i >= 4 && y > 0) ? above[i - 4] : 0;
            const int p = a + b - c;
            const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
            const int predictors[5] = {0, a, b, (a + b) / 2, (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c)};
            row[i] = static_cast<std::uint8_t>(in[i] + predictors[filter]);
        }
    }
    return pixels;
}

} // namespace TestSupport
