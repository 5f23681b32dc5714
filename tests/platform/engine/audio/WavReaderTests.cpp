/*
 * Tests the WAV parser on byte buffers assembled in memory, and the clip loader on real files. The
 * helpers build format and sample bodies, and Riff joins them into a file image, with sizes that a
 * test can falsify. The parser answers with either decoded PCM data or an error text, so tests
 * check Ok before touching the data. The loader wraps the same kind of input but throws on
 * failure. Beyond the valid formats, the tests cover malformed headers, truncated input and random
 * corruption.
 */
#include "platform/engine/audio/AudioClip.h"
#include "platform/engine/audio/WavReader.h"
#include "support/TempDir.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <stdlib.h>
#include <string>
#include <vector>

using namespace Platform::Runtime;

namespace {

using Bytes = std::vector<std::uint8_t>;

// WAV numbers are little-endian: the low byte goes first, and the cast drops the bits above it.
// Writing byte by byte keeps the result independent of the host's byte order.
void Put16(Bytes& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
}
// Copies exactly four characters without a terminator, so the tag needs at least four; that is why
// "fmt " carries its trailing space.
void PutTag(Bytes& b, const char* tag) {
    b.insert(b.end(), tag, tag + 4);
}

// A chunk whose declared size may differ from its real body, which lets a test build files that
// lie about their length.
struct Chunk {
    std::string Id;
    Bytes Body;
    std::uint32_t DeclaredSize = 0xFFFFFFFFu; // the body's size unless set
};

Bytes Riff(const std::vector<Chunk>& chunks) {
    Bytes out;
    PutTag(out, "RIFF");
    Put32(out, 0); // writers get this wrong often; the reader must not rely on it
    PutTag(out, "WAVE");
    for (const Chunk& c : chunks) {
        PutTag(out, c.Id.c_str());
        Put32(out,
              c.DeclaredSize != 0xFFFFFFFFu ? c.DeclaredSize : static_cast<std::uint32_t>(c.Body.size()));
        out.insert(out.end(), c.Body.begin(), c.Body.end());
        // Chunks start on even offsets. The pad byte follows an odd body and is not counted in the
        // declared size.
        if (c.Body.size() % 2) {
            out.push_back(0);
        }
    }
    return out;
}

// The block alignment is derived unless one is given, for example 2 channels x 16 bits / 8 = 4
// bytes. Any value from 0 up overrides it, so a test can make it contradict the other fields.
Bytes Fmt(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
          int blockAlign = -1) {
    Bytes b;
    const std::uint16_t align = blockAlign >= 0 ? static_cast<std::uint16_t>(blockAlign)
                                                : static_cast<std::uint16_t>(channels * bits / 8);
    Put16(b, tag);
    Put16(b, channels);
    Put32(b, rate);
    Put32(b, rate * align);
    Put16(b, align);
    Put16(b, bits);
    return b;
}

// The plain format body of 16 bytes is followed by 2 + 2 + 4 bytes, which puts the sub-format tag
// at offset 24. The 22 counts what follows that size field: 2 + 4 + 2 + 14 bytes.
Bytes ExtensibleFmt(std::uint16_t subTag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits) {
    Bytes b = Fmt(0xFFFE, channels, rate, bits);
    Put16(b, 22);
    Put16(b, bits);
    Put32(b, 0x4);
    Put16(b, subTag);
    const std::uint8_t tail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                   0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    b.insert(b.end(), tail, tail + 14);
    return b;
}

Bytes Int16Body(const std::vector<std::int16_t>& samples) {
    Bytes b;
    for (auto s : samples) {
        // The cast keeps the bit pattern, so -1 is written as 0xFFFF.
        Put16(b, static_cast<std::uint16_t>(s));
    }
    return b;
}

Bytes FloatBody(const std::vector<float>& samples) {
    Bytes b;
    for (float s : samples) {
        std::uint32_t raw;
        // Copies the bits unchanged, including those of NaN and infinity, without breaking the
        // aliasing rules.
        std::memcpy(&raw, &s, 4);
        Put32(b, raw);
    }
    return b;
}

Bytes ValidStereo16() {
    return Riff({{"fmt ", Fmt(1, 2, 22050, 16)}, {"data", Int16Body({1, -1, 32767, -32768, 100, 200})}});
}

} // namespace

TEST(WavReader, DecodesPcm16WithSkippedChunksAndPadding) {
    // An odd-sized chunk before fmt checks the pad byte; "LIST" after data must be ignored.
    const Bytes wav = Riff({{"junk", {1, 2, 3}},
                            {"fmt ", Fmt(1, 2, 22050, 16)},
                            {"data", Int16Body({1, -1, 32767, -32768, 100, 200})},
                            {"LIST", {'a', 'b'}}});
    const WavParseResult result = ParseWav(wav);
    // The data is dereferenced next, so the test has to stop here when parsing failed.
    ASSERT_TRUE(result.Ok()) << result.Error;
    const PcmData& pcm = *result.Data;
    EXPECT_EQ(pcm.SampleRate, 22050);
    EXPECT_EQ(pcm.Channels, 2);
    EXPECT_EQ(pcm.Format, SampleFormat::Int16);
    EXPECT_EQ(pcm.Int16Samples, (std::vector<std::int16_t>{1, -1, 32767, -32768, 100, 200}));
    // A frame holds one sample per channel: 6 samples / 2 channels = 3 frames.
    EXPECT_EQ(pcm.FrameCount(), 3u);
    EXPECT_DOUBLE_EQ(pcm.LengthSeconds(), 3.0 / 22050);
}

TEST(WavReader, WidensUnsigned8BitSamples) {
    const WavParseResult result = ParseWav(Riff({{"fmt ", Fmt(1, 1, 8000, 8)}, {"data", {0, 128, 255}}}));
    ASSERT_TRUE(result.Ok()) << result.Error;
    // Unsigned 8-bit audio is centred on 128, so a sample becomes (v - 128) x 256: 0 gives -32768,
    // 128 gives 0 and 255 gives 127 x 256 = 32512.
    EXPECT_EQ(result.Data->Int16Samples, (std::vector<std::int16_t>{-32768, 0, 32512}));
}

TEST(WavReader, DecodesFloatAndSilencesNonFiniteSamples) {
    const float nan = std::nanf("");
    const WavParseResult result =
        ParseWav(Riff({{"fmt ", Fmt(3, 1, 48000, 32)}, {"data", FloatBody({0.5f, -0.25f, nan, INFINITY})}}));
    ASSERT_TRUE(result.Ok()) << result.Error;
    EXPECT_EQ(result.Data->Format, SampleFormat::Float32);
    // NaN never equals itself, so this comparison can pass only if the bad samples were really
    // replaced by 0.
    EXPECT_EQ(result.Data->FloatSamples, (std::vector<float>{0.5f, -0.25f, 0.0f, 0.0f}));
}

TEST(WavReader, DecodesExtensibleFormats) {
    // The outer tag just marks the format as extensible. The sub-format tag decides the decoding:
    // 1 for integer samples here, 3 for float samples below.
    const WavParseResult pcm =
        ParseWav(Riff({{"fmt ", ExtensibleFmt(1, 1, 44100, 16)}, {"data", Int16Body({7, 8})}}));
    ASSERT_TRUE(pcm.Ok()) << pcm.Error;
    EXPECT_EQ(pcm.Data->Int16Samples, (std::vector<std::int16_t>{7, 8}));
    const WavParseResult flt =
        ParseWav(Riff({{"fmt ", ExtensibleFmt(3, 1, 44100, 32)}, {"data", FloatBody({0.75f})}}));
    ASSERT_TRUE(flt.Ok()) << flt.Error;
    EXPECT_EQ(flt.Data->FloatSamples, (std::vector<float>{0.75f}));
}

TEST(WavReader, CutsAnOversizedDataChunkToWholeFrames) {
    // Streamed writers leave the size at its maximum; 5 bytes of stereo 16-bit hold one frame.
    Bytes body = Int16Body({10, 20});
    body.push_back(0x55);
    // The size is just below the value that Chunk reserves for "use the body's size". A data chunk
    // that runs past the end is cut to what is there, while other chunks that do so are rejected,
    // as the "chunk past end" case shows.
    const WavParseResult result =
        ParseWav(Riff({{"fmt ", Fmt(1, 2, 8000, 16)}, {"data", body, 0xFFFFFFF0u}}));
    ASSERT_TRUE(result.Ok()) << result.Error;
    EXPECT_EQ(result.Data->Int16Samples, (std::vector<std::int16_t>{10, 20}));
}

TEST(WavReader, RejectsMalformedFilesWithAReason) {
    Bytes ext = ExtensibleFmt(1, 1, 44100, 16);
    // Offset 24 is where the sub-format tag begins. Five bytes on lies in the fixed tail after it,
    // so the tag still says 1 and only the identifier around it is wrong.
    ext[24 + 5] = 0x77; // not the standard sub-format GUID
    struct Case {
        const char* Name;
        Bytes Wav;
        const char* Reason;
    };
    // Each case breaks one thing and expects part of the matching message. For "block align", 2
    // channels of 16 bits need 4 bytes and the header says 3; for "chunk past end", a 2-byte body
    // claims to hold 1000.
    const std::vector<Case> cases = {
        {"empty", {}, "not a RIFF/WAVE file"},
        {"big-endian RIFX",
         [] {
             Bytes b = ValidStereo16();
             // Turns the leading "RIFF" into "RIFX", leaving the rest of a valid file unchanged.
             b[3] = 'X';
             return b;
         }(),
         "not a RIFF/WAVE file"},
        {"no fmt", Riff({{"data", Int16Body({1})}}), "missing fmt chunk"},
        {"no data", Riff({{"fmt ", Fmt(1, 1, 8000, 16)}}), "missing data chunk"},
        {"short fmt", Riff({{"fmt ", {1, 0, 1, 0}}, {"data", {}}}), "fmt chunk too short"},
        {"two fmt", Riff({{"fmt ", Fmt(1, 1, 8000, 16)}, {"fmt ", Fmt(1, 1, 8000, 16)}, {"data", {}}}),
         "more than one fmt chunk"},
        {"ADPCM", Riff({{"fmt ", Fmt(2, 1, 8000, 4)}, {"data", {}}}), "unsupported format tag 0x0002"},
        {"24-bit PCM", Riff({{"fmt ", Fmt(1, 1, 8000, 24)}, {"data", {}}}), "unsupported sample size of 24"},
        {"64-bit float", Riff({{"fmt ", Fmt(3, 1, 8000, 64)}, {"data", {}}}),
         "unsupported sample size of 64"},
        {"no channels", Riff({{"fmt ", Fmt(1, 0, 8000, 16)}, {"data", {}}}), "unsupported channel count 0"},
        {"too many channels", Riff({{"fmt ", Fmt(1, 9, 8000, 16)}, {"data", {}}}),
         "unsupported channel count 9"},
        {"rate 0", Riff({{"fmt ", Fmt(1, 1, 0, 16)}, {"data", {}}}), "unsupported sample rate 0"},
        {"block align", Riff({{"fmt ", Fmt(1, 2, 8000, 16, 3)}, {"data", {}}}), "block align 3"},
        {"chunk past end", Riff({{"LIST", {1, 2}, 1000}, {"fmt ", Fmt(1, 1, 8000, 16)}}),
         "chunk 'LIST' runs past"},
        {"extensible guid", Riff({{"fmt ", ext}, {"data", {}}}), "unsupported extensible sub-format"},
    };
    for (const Case& c : cases) {
        const WavParseResult result = ParseWav(c.Wav);
        EXPECT_FALSE(result.Ok()) << c.Name;
        EXPECT_NE(result.Error.find(c.Reason), std::string::npos) << c.Name << ": " << result.Error;
    }
}

TEST(WavReader, SurvivesEveryTruncationAndRandomCorruption) {
    // Run under the sanitizers, this shows the reader stays inside its buffer.
    const Bytes valid =
        Riff({{"fmt ", ExtensibleFmt(1, 2, 8000, 16)}, {"data", Int16Body({1, 2, 3, 4, 5, 6})}});
    for (std::size_t n = 0; n <= valid.size(); ++n) {
        // The span shows the parser just the first n bytes, from an empty buffer up to the full
        // file. A cut inside the sample data may still parse, so either outcome is accepted, but a
        // failure has to carry a reason.
        const WavParseResult result = ParseWav(std::span(valid.data(), n));
        EXPECT_TRUE(result.Ok() || !result.Error.empty());
    }
    // A fixed seed makes the generator produce the same sequence on each run, so a failing round
    // can be reproduced.
    std::mt19937 random(1234);
    for (int round = 0; round < 2000; ++round) {
        Bytes mutated = valid;
        // Between one and four bytes are overwritten per round, always starting from the valid
        // file.
        const int flips = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < flips; ++i) {
            mutated[random() % mutated.size()] = static_cast<std::uint8_t>(random());
        }
        const WavParseResult result = ParseWav(mutated);
        if (result.Ok()) {
            // A corrupted size must not make the parser report more samples than the whole file
            // could hold at two bytes each.
            EXPECT_LE(result.Data->SampleCount() * 2, mutated.size());
        } else {
            EXPECT_FALSE(result.Error.empty());
        }
    }
}

TEST(AudioClipFile, LoadsAFileAndNamesTheFileWhenItCannot) {
    const TestSupport::TempDir temp("zimble-wav");
    const std::filesystem::path& dir = temp.Path();
    const Bytes wav = ValidStereo16();
    std::ofstream(dir / "good.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(wav.data()), wav.size());
    // The opening tags are right, but what follows is too short for a chunk header, so loading
    // fails after the first check has passed.
    std::ofstream(dir / "bad.wav", std::ios::binary) << "RIFF....WAVEjunk";

    const auto clip = AudioClip::LoadWavFile(dir / "good.wav", "good");
    EXPECT_EQ(clip->Name(), "good");
    EXPECT_EQ(clip->Frequency(), 22050);
    EXPECT_EQ(clip->Channels(), 2);
    // Samples counts frames, not single values: the six stereo values make 3.
    EXPECT_EQ(clip->Samples(), 3u);
    EXPECT_FLOAT_EQ(clip->Length(), 3.0f / 22050);

    for (const char* name : {"bad.wav", "missing.wav"}) {
        try {
            // The loader reports failure by throwing. Reaching the next line means that a bad file
            // was accepted, and an exception of another type would escape and fail the test as
            // well.
            AudioClip::LoadWavFile(dir / name, "x");
            ADD_FAILURE() << name << " loaded";
        } catch (const AudioClipError& error) {
            EXPECT_NE(std::string(error.what()).find(name), std::string::npos) << error.what();
        }
    }
    std::filesystem::remove_all(dir);
}
