/*
 * Turns a WAV image held in memory into PCM samples, or into a text saying why it was refused.
 * ParseWav checks the RIFF/WAVE header, WalkChunks locates the format and the sample bytes,
 * CheckFormat accepts or refuses the format, and DecodeSamples converts the bytes. The order
 * matters, because each step relies on what the one before has established. Helpers report failure
 * as a non-empty string, and the sample bytes stay a view into the caller's buffer until they are
 * decoded.
 */
#include "platform/engine/audio/WavReader.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace Platform::Runtime {

namespace {

constexpr std::uint16_t FormatPcm = 0x0001;
constexpr std::uint16_t FormatFloat = 0x0003;
constexpr std::uint16_t FormatExtensible = 0xFFFE;

// Tail shared by every KSDATAFORMAT_SUBTYPE_* GUID after its leading 16-bit format tag.
constexpr std::uint8_t SubformatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                            0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// Little-endian and built byte by byte, so neither the alignment of p nor the host's byte order
// matters: 0x44 0xAC gives 0xAC44 = 44100.
std::uint16_t ReadU16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// Each byte is widened to unsigned before the shift; as a plain int, a top byte of 0x80 or more
// would be shifted into the sign bit.
std::uint32_t ReadU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// For error messages: bytes outside printable ASCII become '?', so a damaged chunk id cannot put
// control characters into the text.
std::string ChunkName(const std::uint8_t* p) {
    std::string name;
    for (int i = 0; i < 4; ++i) {
        const char c = static_cast<char>(p[i]);
        name += (c >= 0x20 && c < 0x7F) ? c : '?';
    }
    return name;
}

WavParseResult Fail(std::string message) {
    WavParseResult result;
    result.Error = std::move(message);
    return result;
}

struct Format {
    std::uint16_t Tag = 0;
    std::uint16_t Channels = 0;
    std::uint32_t SampleRate = 0;
    std::uint16_t BlockAlign = 0;
    std::uint16_t BitsPerSample = 0;
};

// What the chunk walk found; `Error` set when the file is refused.
struct Chunks {
    std::optional<Format> Fmt;
    // Points into the buffer given to ParseWav and owns nothing, so it must not outlive that
    // buffer.
    std::optional<std::span<const std::uint8_t>> Data;
    std::string Error;
};

// The fmt chunk's fields, with the sub-format of an extensible one as its tag.
std::string ReadFormat(const std::uint8_t* body, std::size_t size, Format& f) {
    // The fields read below end at byte 16. The byte rate at offset 8 is skipped, as nothing here
    // uses it.
    if (size < 16) {
        return "fmt chunk too short (" + std::to_string(size) + " bytes)";
    }
    f.Tag = ReadU16(body);
    f.Channels = ReadU16(body + 2);
    f.SampleRate = ReadU32(body + 4);
    f.BlockAlign = ReadU16(body + 12);
    f.BitsPerSample = ReadU16(body + 14);
    if (f.Tag == FormatExtensible) {
        // The extensible form adds a 2-byte extension size and 22 bytes of extension to the basic
        // 16, which makes 40. The sub-format GUID fills the last 16 of them, from offset 24.
        if (size < 40 || ReadU16(body + 16) < 22) {
            return "extensible fmt chunk too short";
        }
        const std::uint8_t* guid = body + 24;
        if (std::memcmp(guid + 2, SubformatTail, sizeof SubformatTail) != 0) {
            return "unsupported extensible sub-format";
        }
        // From here on the format looks like plain PCM or float, so CheckFormat and DecodeSamples
        // need no extensible case.
        f.Tag = ReadU16(guid);
    }
    return {};
}

// Walks the chunks within the buffer (the RIFF size field is not trusted): the one fmt chunk and
// the first data chunk, which may claim more than the file holds and is then cut.
Chunks WalkChunks(std::span<const std::uint8_t> bytes) {
    Chunks found;
    // Skips "RIFF", the size field and "WAVE". The caller has checked that these 12 bytes exist;
    // with fewer, the unsigned subtraction in the loop condition would wrap.
    std::size_t offset = 12;
    while (bytes.size() - offset >= 8) {
        const std::uint8_t* header = bytes.data() + offset;
        const std::uint32_t declared = ReadU32(header + 4);
        const std::size_t bodyStart = offset + 8;
        const std::size_t available = bytes.size() - bodyStart;
        const bool isData = std::memcmp(header, "data", 4) == 0;
        // A data chunk declaring 1000 bytes with 600 left is cut to 600; any other chunk that
        // overruns refuses the file.
        if (declared > available && !isData) {
            found.Error = "chunk '" + ChunkName(header) + "' runs past the end of the file";
            return found;
        }
        const std::size_t size = declared > available ? available : declared;
        const std::uint8_t* body = bytes.data() + bodyStart;

        if (std::memcmp(header, "fmt ", 4) == 0) {
            if (found.Fmt) {
                found.Error = "more than one fmt chunk";
                return found;
            }
            Format f;
            if (found.Error = ReadFormat(body, size, f); !found.Error.empty()) {
                return found;
            }
            found.Fmt = f;
        } else if (isData && !found.Data) {
            found.Data = std::span<const std::uint8_t>(body, size);
        }

        // Chunk bodies are padded to an even length.
        const std::size_t advance = size + (size & 1u);
        // Comparing with the bytes left keeps offset inside the buffer, and also ends the walk
        // when the last chunk lacks its pad byte. An empty chunk still moves the walk on by its
        // 8-byte header.
        if (advance >= bytes.size() - bodyStart) {
            break;
        }
        offset = bodyStart + advance;
    }
    if (!found.Fmt) {
        found.Error = "missing fmt chunk";
    } else if (!found.Data) {
        found.Error = "missing data chunk";
    }
    return found;
}

// Empty when the format is one we play.
std::string CheckFormat(const Format& f) {
    if (f.Tag != FormatPcm && f.Tag != FormatFloat) {
        // Room for "0x", the four digits of a 16-bit tag and the terminator, 7 characters in all.
        char tag[8];
        std::snprintf(tag, sizeof tag, "0x%04X", static_cast<unsigned>(f.Tag));
        return std::string("unsupported format tag ") + tag + " (PCM or IEEE float only)";
    }
    if (f.Channels == 0 || f.Channels > MaxWavChannels) {
        return "unsupported channel count " + std::to_string(f.Channels);
    }
    if (f.SampleRate == 0 || f.SampleRate > MaxWavSampleRate) {
        return "unsupported sample rate " + std::to_string(f.SampleRate);
    }
    const bool pcmOk = f.Tag == FormatPcm && (f.BitsPerSample == 8 || f.BitsPerSample == 16);
    const bool floatOk = f.Tag == FormatFloat && f.BitsPerSample == 32;
    if (!pcmOk && !floatOk) {
        return "unsupported sample size of " + std::to_string(f.BitsPerSample) + " bits for " +
               (f.Tag == FormatPcm ? "PCM (8 or 16)" : "float (32)");
    }
    // 16-bit stereo gives 16 / 8 * 2 = 4 bytes. The checks above make this non-zero, which
    // DecodeSamples needs because it divides by the same value.
    const std::size_t frameBytes = f.BitsPerSample / 8u * f.Channels;
    if (f.BlockAlign != frameBytes) {
        return "block align " + std::to_string(f.BlockAlign) + " does not match " +
               std::to_string(f.Channels) + " channels of " + std::to_string(f.BitsPerSample) + " bits";
    }
    return {};
}

// The whole frames of a checked format as samples; non-finite floats become silence and 8-bit
// PCM (unsigned, 128 is silence) becomes 16-bit.
PcmData DecodeSamples(const Format& f, std::span<const std::uint8_t> data) {
    const std::size_t frameBytes = f.BitsPerSample / 8u * f.Channels;
    // Dividing first drops an incomplete last frame: 10 bytes of 16-bit stereo make 2 frames, so 4
    // samples, and 2 bytes are left unused.
    const std::size_t samples = (data.size() / frameBytes) * f.Channels;
    PcmData pcm;
    pcm.SampleRate = static_cast<int>(f.SampleRate);
    pcm.Channels = f.Channels;
    const std::uint8_t* p = data.data();
    if (f.Tag == FormatFloat) {
        pcm.Format = SampleFormat::Float32;
        pcm.FloatSamples.resize(samples);
        for (std::size_t i = 0; i < samples; ++i) {
            const std::uint32_t raw = ReadU32(p + i * 4);
            float value;
            // Copies the bit pattern unchanged; a cast would convert the integer's numeric value
            // instead.
            std::memcpy(&value, &raw, sizeof value);
            pcm.FloatSamples[i] = std::isfinite(value) ? value : 0.0f;
        }
    } else {
        pcm.Format = SampleFormat::Int16;
        pcm.Int16Samples.resize(samples);
        if (f.BitsPerSample == 8) {
            for (std::size_t i = 0; i < samples; ++i) {
                // Maps 0 to -32768, 128 to 0 and 255 to 32512, so the result fits 16 bits.
                pcm.Int16Samples[i] = static_cast<std::int16_t>((static_cast<int>(p[i]) - 128) * 256);
            }
        } else {
            for (std::size_t i = 0; i < samples; ++i) {
                // The stored bits are two's complement: 0xFFFF becomes -1.
                pcm.Int16Samples[i] = static_cast<std::int16_t>(ReadU16(p + i * 2));
            }
        }
    }
    return pcm;
}

} // namespace

WavParseResult ParseWav(std::span<const std::uint8_t> bytes) {
    // The length test comes first, so that both comparisons read within the buffer.
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        return Fail("not a RIFF/WAVE file");
    }
    const Chunks chunks = WalkChunks(bytes);
    if (!chunks.Error.empty()) {
        return Fail(chunks.Error);
    }
    // An empty chunks.Error means that both Fmt and Data were found, so they can be dereferenced
    // here and below.
    if (std::string error = CheckFormat(*chunks.Fmt); !error.empty()) {
        return Fail(std::move(error));
    }
    WavParseResult result;
    result.Data = DecodeSamples(*chunks.Fmt, *chunks.Data);
    return result;
}

} // namespace Platform::Runtime
