/*
 * Checks the deflate compressor, the checksums and the PNG encoder against zlib, then the refusals
 * and the file writer. The zlib checks are built only where ZIMBLE_TEST_HAVE_ZLIB is set;
 * elsewhere a skipped test says so in the results, and the last test runs either way. A picture
 * goes through EncodePng, a walk over the chunks that gathers the IDAT bytes, then Inflate and
 * UnfilterRgba, and must come back as the pixels that went in.
 */
#include "platform/frontend/PngWriter.h"
#include "support/PngUnfilter.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <unistd.h>
#if ZIMBLE_TEST_HAVE_ZLIB
#include <zlib.h>
#endif

namespace Platform::Frontend {
namespace {

// zlib is the independent check of our deflate and PNG layout.
#if ZIMBLE_TEST_HAVE_ZLIB
std::vector<std::uint8_t> Inflate(const std::vector<std::uint8_t>& compressed, std::size_t expected) {
    // One spare byte lets a stream that inflates to one byte too many come back longer than
    // expected, so the caller's comparison fails; anything longer still fails on the status.
    std::vector<std::uint8_t> out(expected + 1);
    uLongf length = static_cast<uLongf>(out.size());
    const int status =
        uncompress(out.data(), &length, compressed.data(), static_cast<uLong>(compressed.size()));
    EXPECT_EQ(status, Z_OK);
    out.resize(length);
    return out;
}

// Bytes 00 00 00 25 give 37. The bytes are widened to 32 unsigned bits before the shift, as a
// promoted int would overflow for 0x80 and up. The caller keeps at + 3 inside the vector.
std::uint32_t ReadBig(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 |
           std::uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
}

TEST(Deflate, RoundTripsThroughZlib) {
    std::mt19937 random(7);
    std::vector<std::vector<std::uint8_t>> inputs;
    inputs.push_back({});
    inputs.push_back({42});
    inputs.push_back(std::vector<std::uint8_t>(100000, 0xAB)); // long runs: maximal matches
    std::vector<std::uint8_t> noise(70000);
    for (auto& b : noise) {
        b = static_cast<std::uint8_t>(random());
    }
    inputs.push_back(noise); // no matches, every literal length
    std::vector<std::uint8_t> text;
    for (int i = 0; i < 5000; ++i) {
        for (char ch : std::string("zimble ") + std::to_string(i % 97)) {
            text.push_back(static_cast<std::uint8_t>(ch));
        }
    }
    inputs.push_back(text); // repeats at every distance class
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.size());
        const auto compressed = ZlibCompress(input);
        EXPECT_EQ(Inflate(compressed, input.size()), input);
        EXPECT_EQ(Adler32(input),
                  adler32(adler32(0, nullptr, 0), input.data(), static_cast<uInt>(input.size())));
        EXPECT_EQ(Crc32(input), crc32(crc32(0, nullptr, 0), input.data(), static_cast<uInt>(input.size())));
    }
    // A round trip would also pass with stored, uncompressed blocks. With deflate's longest match
    // of 258 bytes, the run needs only about 388 matches.
    EXPECT_LT(ZlibCompress(inputs[2]).size(), 1000u);
}

TEST(PngWriter, WritesAValidPictureThatDecodesToItsPixels) {
    // Unequal sides, so that swapping width and height cannot go unnoticed.
    RgbaImage image{37, 23, {}};
    for (int y = 0; y < image.Height; ++y) {
        for (int x = 0; x < image.Width; ++x) {
            const bool inside = x > 5 && x < 30 && y > 4 && y < 18;
            image.Pixels.insert(image.Pixels.end(), {static_cast<std::uint8_t>(inside ? 0x3C : x * 7),
                                                     static_cast<std::uint8_t>(inside ? 0x9E : y * 11),
                                                     static_cast<std::uint8_t>(x ^ y), 255});
        }
    }
    const auto png = EncodePng(image);
    // Fatal, because the next check reads eight bytes from the start.
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(std::vector<std::uint8_t>(png.begin(), png.begin() + 8),
              (std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
    std::size_t at = 8;
    std::vector<std::uint8_t> idat;
    std::vector<std::string> types;
    while (at < png.size()) {
        const std::uint32_t length = ReadBig(png, at);
        const std::string type(png.begin() + static_cast<long>(at) + 4,
                               png.begin() + static_cast<long>(at) + 8);
        types.push_back(type);
        // The chunk's CRC covers its type and data but not its length field, so the copy starts at
        // the type.
        const std::vector<std::uint8_t> typed(png.begin() + static_cast<long>(at) + 4,
                                              png.begin() + static_cast<long>(at + 8 + length));
        EXPECT_EQ(ReadBig(png, at + 8 + length),
                  crc32(crc32(0, nullptr, 0), typed.data(), static_cast<uInt>(typed.size())))
            << type;
        if (type == "IHDR") {
            EXPECT_EQ(ReadBig(png, at + 8), 37u);
            EXPECT_EQ(ReadBig(png, at + 12), 23u);
            EXPECT_EQ(png[at + 16], 8);
            EXPECT_EQ(png[at + 17], 6);
        } else if (type == "IDAT") {
            idat.insert(idat.end(), typed.begin() + 4, typed.end());
        }
        // The length counts data only; length field, type and CRC add 4 + 4 + 4. IHDR's 13 data
        // bytes thus put the next chunk at 8 + 12 + 13 = 33.
        at += 12 + length;
    }
    EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
    // Each row is one filter byte and 37 * 4 colour bytes: 149 * 23 = 3427.
    EXPECT_EQ(TestSupport::UnfilterRgba(Inflate(idat, (37 * 4 + 1) * 23), 37, 23), image.Pixels);
    EXPECT_EQ(image.At(10, 10), 0x3C9E00FFu | (std::uint32_t{10 ^ 10} << 8));
}

#else
TEST(PngWriter, DecodesWithZlib) {
    GTEST_SKIP() << "zlib is not installed: the PNG encoder is not checked against an independent decoder";
}
#endif

TEST(PngWriter, RefusesEmptyPicturesAndReportsUnwritablePaths) {
    EXPECT_THROW(EncodePng(RgbaImage{}), std::invalid_argument);
    // Two by two pixels need 16 bytes, not 3.
    EXPECT_THROW(EncodePng(RgbaImage{2, 2, std::vector<std::uint8_t>(3)}), std::invalid_argument);
    const RgbaImage dot{1, 1, {1, 2, 3, 4}};
    // The parent directory is never created, so opening the file has to fail.
    const auto missing =
        std::filesystem::temp_directory_path() / ("zimble-no-dir-" + std::to_string(::getpid())) / "x.png";
    try {
        WritePng(missing, dot);
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find(missing.string()), std::string::npos);
    }
    const auto path =
        std::filesystem::temp_directory_path() / ("zimble-dot-" + std::to_string(::getpid()) + ".png");
    WritePng(path, dot);
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    std::vector<std::uint8_t> written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, EncodePng(dot));
    std::filesystem::remove(path);
}

} // namespace
} // namespace Platform::Frontend
