#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace Platform::Frontend {

// An 8-bit RGBA picture, rows top to bottom, no padding.
struct RgbaImage {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Pixels; // Width * Height * 4

    std::uint32_t At(int x, int y) const; // 0xRRGGBBAA
};

// PNG encoding with our own small deflate (fixed Huffman codes, LZ77 over a 32 KiB window), so
// the front end needs no image library. Colour type 6 (RGBA), 8 bits per channel.
std::vector<std::uint8_t> EncodePng(const RgbaImage& image);

// Writes through a temporary file and a rename, so a reader never sees half a picture.
// Throws std::runtime_error naming the path when the file cannot be written.
void WritePng(const std::filesystem::path& path, const RgbaImage& image);

// Raw deflate stream (RFC 1951) and zlib wrapper (RFC 1950); exposed for their tests.
std::vector<std::uint8_t> Deflate(std::span<const std::uint8_t> data);
std::vector<std::uint8_t> ZlibCompress(std::span<const std::uint8_t> data);
std::uint32_t Crc32(std::span<const std::uint8_t> data, std::uint32_t crc = 0);
std::uint32_t Adler32(std::span<const std::uint8_t> data);

} // namespace Platform::Frontend
