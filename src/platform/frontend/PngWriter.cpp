/*
 * Turns an RGBA picture into PNG bytes and stores them on disk. Each row is filtered to make it
 * compress better, the filtered bytes are packed by Deflate and wrapped by ZlibCompress, and Chunk
 * frames the result with lengths and checksums. Deflate finds repeats through hash chains and
 * sends literals and matches through a BitWriter with the fixed Huffman codes. WritePng encodes in
 * memory before it opens a file.
 */
#include "platform/frontend/PngWriter.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

namespace Platform::Frontend {

std::uint32_t RgbaImage::At(int x, int y) const {
    // With Width 10, the pixel at x = 2, y = 1 starts at byte (1 * 10 + 2) * 4 = 48. Nothing is
    // checked, so x and y must lie inside the picture.
    const std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) + static_cast<std::size_t>(x)) * 4;
    return (std::uint32_t{Pixels[i]} << 24) | (std::uint32_t{Pixels[i + 1]} << 16) |
           (std::uint32_t{Pixels[i + 2]} << 8) | std::uint32_t{Pixels[i + 3]};
}

namespace {

// Packs bit fields into bytes, filling each byte from its lowest bit. Between calls fewer than 8
// bits wait in the buffer, and they reach the output only when a byte fills up or Flush pads it.
class BitWriter {
public:
    explicit BitWriter(std::vector<std::uint8_t>& out) : out(out) {}

    // The value must fit in count bits, as higher ones would be ORed into the next field. Bits(1,
    // 1) then Bits(1, 2) leaves the buffer at binary 011 with 3 bits filled.
    void Bits(std::uint32_t value, int count) {
        buffer |= static_cast<std::uint64_t>(value) << filled;
        filled += count;
        while (filled >= 8) {
            out.push_back(static_cast<std::uint8_t>(buffer & 0xFF));
            buffer >>= 8;
            filled -= 8;
        }
    }
    // Huffman codes go most significant bit first.
    void Code(std::uint32_t code, int length) {
        // Bits sends the lowest bit first, so the code is mirrored beforehand: 001 of length 3
        // becomes 100.
        std::uint32_t reversed = 0;
        for (int i = 0; i < length; ++i) {
            reversed |= ((code >> i) & 1u) << (length - 1 - i);
        }
        Bits(reversed, length);
    }
    void Flush() {
        if (filled > 0) {
            Bits(0, 8 - filled);
        }
    }

private:
    std::vector<std::uint8_t>& out;
    std::uint64_t buffer = 0;
    int filled = 0;
};

// The fixed code of deflate: 0 to 255 are literal bytes, 256 ends the block and 257 upwards are
// match lengths. Literal 65 is sent as 0x30 + 65 = 0x71 in 8 bits.
void Symbol(BitWriter& bits, int symbol) {
    if (symbol < 144) {
        bits.Code(0x30 + static_cast<std::uint32_t>(symbol), 8);
    } else if (symbol < 256) {
        bits.Code(0x190 + static_cast<std::uint32_t>(symbol - 144), 9);
    } else if (symbol < 280) {
        bits.Code(static_cast<std::uint32_t>(symbol - 256), 7);
    } else {
        bits.Code(0xC0 + static_cast<std::uint32_t>(symbol - 280), 8);
    }
}

// Entry l is the shortest length that symbol 257 + l stands for; the table below says how many
// extra bits select a longer one. The distance tables work the same way.
constexpr std::array<int, 29> LengthBase{3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                         31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<int, 29> LengthExtra{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                          2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<int, 30> DistanceBase{1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                           33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                           1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<int, 30> DistanceExtra{0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                            6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Needs a length of 3 to 258 and a distance of 1 to 32768, or the searches run off the tables.
// Length 20 at distance 100 finds l = 12 (base 19), so symbol 269 with extra value 1 in 2 bits,
// then d = 13 (base 97) with extra value 3 in 5 bits.
void Match(BitWriter& bits, int length, int distance) {
    int l = 28;
    while (LengthBase[static_cast<std::size_t>(l)] > length) {
        --l;
    }
    Symbol(bits, 257 + l);
    bits.Bits(static_cast<std::uint32_t>(length - LengthBase[static_cast<std::size_t>(l)]),
              LengthExtra[static_cast<std::size_t>(l)]);
    int d = 29;
    while (DistanceBase[static_cast<std::size_t>(d)] > distance) {
        --d;
    }
    bits.Code(static_cast<std::uint32_t>(d), 5);
    bits.Bits(static_cast<std::uint32_t>(distance - DistanceBase[static_cast<std::size_t>(d)]),
              DistanceExtra[static_cast<std::size_t>(d)]);
}

constexpr int Window = 32768;
constexpr int MinMatch = 3;
constexpr int MaxMatch = 258;
constexpr int HashBits = 15;
// Bounds the candidates tried per position, trading some compression for speed on repetitive data.
constexpr int MaxChain = 32;

// Reads three bytes, so the caller must check that they exist. The shift keeps the top 15 bits,
// which always index the head table. Collisions cost time but not correctness, since Deflate
// compares the bytes themselves.
std::uint32_t Hash3(const std::uint8_t* p) {
    return ((std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2]) * 2654435761u) >> (32 - HashBits);
}

} // namespace

// Empty input still gives a valid stream: 3 header bits and the 7-bit end symbol, padded to the
// two bytes 03 00.
std::vector<std::uint8_t> Deflate(std::span<const std::uint8_t> data) {
    std::vector<std::uint8_t> out;
    BitWriter bits(out);
    bits.Bits(1, 1); // one final block
    bits.Bits(1, 2); // fixed Huffman codes
    const int size = static_cast<int>(data.size());
    // head holds the newest position for each hash and previous links a position to the next older
    // one with the same hash; -1 ends a chain.
    std::vector<int> head(std::size_t{1} << HashBits, -1);
    std::vector<int> previous(static_cast<std::size_t>(size), -1);
    auto insert = [&](int at) {
        if (at + MinMatch <= size) {
            const std::uint32_t h = Hash3(&data[static_cast<std::size_t>(at)]);
            previous[static_cast<std::size_t>(at)] = head[h];
            head[h] = at;
        }
    };
    int at = 0;
    while (at < size) {
        int bestLength = 0;
        int bestDistance = 0;
        if (at + MinMatch <= size) {
            const int limit = std::min(MaxMatch, size - at);
            int candidate = head[Hash3(&data[static_cast<std::size_t>(at)])];
            // The current position is not in the chain yet, so the distance is at least 1. Chains
            // run towards older positions, so the first one beyond the window ends the walk.
            for (int chain = 0; candidate >= 0 && at - candidate <= Window && chain < MaxChain; ++chain) {
                int length = 0;
                // The candidate may run on into the bytes being matched, which deflate allows. In
                // "aaaaa" the first byte is a literal and the other four are one match of length 4
                // at distance 1.
                while (length < limit && data[static_cast<std::size_t>(candidate + length)] ==
                                             data[static_cast<std::size_t>(at + length)]) {
                    ++length;
                }
                if (length > bestLength) {
                    bestLength = length;
                    bestDistance = at - candidate;
                    if (length == limit) {
                        break;
                    }
                }
                candidate = previous[static_cast<std::size_t>(candidate)];
            }
        }
        if (bestLength >= MinMatch) {
            Match(bits, bestLength, bestDistance);
            // Covered positions are entered too, so that later data can match from the middle of
            // this run.
            for (int i = 0; i < bestLength; ++i) {
                insert(at + i);
            }
            at += bestLength;
        } else {
            Symbol(bits, data[static_cast<std::size_t>(at)]);
            insert(at);
            ++at;
        }
    }
    Symbol(bits, 256);
    bits.Flush();
    return out;
}

// Empty data gives 1. The single byte 97 makes both sums 98, hence 0x00620062.
std::uint32_t Adler32(std::span<const std::uint8_t> data) {
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (std::uint8_t byte : data) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

std::uint32_t Crc32(std::span<const std::uint8_t> data, std::uint32_t crc) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            t[n] = c;
        }
        return t;
    }();
    // The value is inverted on entry and on return, so passing an earlier result as crc continues
    // it over the next piece of data.
    crc = ~crc;
    for (std::uint8_t byte : data) {
        crc = table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
    }
    return ~crc;
}

std::vector<std::uint8_t> ZlibCompress(std::span<const std::uint8_t> data) {
    std::vector<std::uint8_t> out{0x78, 0x01};
    const auto body = Deflate(data);
    out.insert(out.end(), body.begin(), body.end());
    // The checksum covers the uncompressed bytes and is stored highest byte first.
    const std::uint32_t adler = Adler32(data);
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(adler >> shift));
    }
    return out;
}

namespace {

void BigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

void Chunk(std::vector<std::uint8_t>& out, const char (&type)[5], std::span<const std::uint8_t> body) {
    BigEndian(out, static_cast<std::uint32_t>(body.size()));
    // Taken after the length field, because the checksum covers the type and the body but not the
    // length. type + 4 leaves out the string's terminator.
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    BigEndian(out, Crc32(std::span(out).subspan(start)));
}

// Per row, the filter whose output has the smallest sum of magnitudes (the usual heuristic).
std::vector<std::uint8_t> Filtered(const RgbaImage& image) {
    // Each output row is one byte longer than the stride, for the filter number in front.
    const std::size_t stride = static_cast<std::size_t>(image.Width) * 4;
    std::vector<std::uint8_t> out;
    out.reserve((stride + 1) * static_cast<std::size_t>(image.Height));
    std::vector<std::uint8_t> zero(stride, 0);
    std::array<std::vector<std::uint8_t>, 5> candidates;
    for (auto& c : candidates) {
        c.resize(stride);
    }
    for (int y = 0; y < image.Height; ++y) {
        const std::uint8_t* row = &image.Pixels[static_cast<std::size_t>(y) * stride];
        // The row above the first counts as zeros, and so does the pixel left of the first.
        // Predictions use the picture's raw bytes, not filtered ones, and reach back 4 bytes, one
        // pixel.
        const std::uint8_t* up = y > 0 ? row - stride : zero.data();
        for (std::size_t i = 0; i < stride; ++i) {
            const int a = i >= 4 ? row[i - 4] : 0;
            const int b = up[i];
            const int c = i >= 4 ? up[i - 4] : 0;
            // Paeth picks the neighbour nearest to a + b - c. With a = 10, b = 20, c = 12, p is
            // 18, the distances are 8, 2 and 6, and b wins.
            const int p = a + b - c;
            const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
            const int paeth = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
            candidates[0][i] = row[i];
            candidates[1][i] = static_cast<std::uint8_t>(row[i] - a);
            candidates[2][i] = static_cast<std::uint8_t>(row[i] - b);
            candidates[3][i] = static_cast<std::uint8_t>(row[i] - (a + b) / 2);
            candidates[4][i] = static_cast<std::uint8_t>(row[i] - paeth);
        }
        std::size_t best = 0;
        long bestScore = -1;
        for (std::size_t f = 0; f < candidates.size(); ++f) {
            long score = 0;
            for (std::uint8_t v : candidates[f]) {
                // Bytes count as signed differences, so 255 scores 1 like a step of -1.
                score += v < 128 ? v : 256 - v;
            }
            // The strict comparison lets the lower filter number win a tie.
            if (bestScore < 0 || score < bestScore) {
                bestScore = score;
                best = f;
            }
        }
        out.push_back(static_cast<std::uint8_t>(best));
        out.insert(out.end(), candidates[best].begin(), candidates[best].end());
    }
    return out;
}

} // namespace

std::vector<std::uint8_t> EncodePng(const RgbaImage& image) {
    // Filtered indexes the pixels by width and height without checks, so a mismatch has to be
    // stopped here.
    if (image.Width <= 0 || image.Height <= 0 ||
        image.Pixels.size() !=
            static_cast<std::size_t>(image.Width) * static_cast<std::size_t>(image.Height) * 4) {
        throw std::invalid_argument("a PNG needs a non-empty RGBA picture");
    }
    std::vector<std::uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    BigEndian(header, static_cast<std::uint32_t>(image.Width));
    BigEndian(header, static_cast<std::uint32_t>(image.Height));
    header.insert(header.end(), {8, 6, 0, 0, 0}); // 8 bits, RGBA, deflate, adaptive filter, no interlace
    Chunk(out, "IHDR", header);
    Chunk(out, "IDAT", ZlibCompress(Filtered(image)));
    Chunk(out, "IEND", {});
    return out;
}

void WritePng(const std::filesystem::path& path, const RgbaImage& image) {
    const auto bytes = EncodePng(image);
    auto temporary = path;
    // The temporary file lies beside the target, which keeps the rename within one directory, and
    // the process id keeps two processes from sharing it.
    temporary += ".tmp" + std::to_string(::getpid());
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Flushing first brings write errors out before the check, which also catches a file that
        // failed to open.
        file.flush();
        if (!file) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            throw std::runtime_error("cannot write the picture " + path.string());
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) {
        // The overload with an error code does not throw, so a failed cleanup cannot replace the
        // exception below.
        std::filesystem::remove(temporary, error);
        throw std::runtime_error("cannot write the picture " + path.string());
    }
}

} // namespace Platform::Frontend
