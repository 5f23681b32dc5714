/*
 * Decodes sound into interleaved 16-bit samples with libsndfile, from a file or from bytes in
 * memory. For memory, a set of callbacks makes a byte vector look like a seekable file. Both entry
 * points open a handle and pass it to ReadAll, which checks the layout, reads the samples and
 * closes the handle. Failure gives nullopt with a message in error.
 */
#include "platform/frontend/SoundDecoder.h"

#include <algorithm>
#include <cstring>
#include <sndfile.h>

namespace Platform::Frontend {

namespace {

// Guards against headers that announce absurd sizes: ten minutes of 48 kHz stereo.
constexpr sf_count_t MaxFrames = 48000LL * 60 * 10;

// Borrows the vector, which must outlive the sound handle. Position stays between 0 and the size.
struct MemoryReader {
    const std::vector<std::uint8_t>* Bytes;
    sf_count_t Position = 0;
};

sf_count_t MemoryLength(void* user) {
    return static_cast<sf_count_t>(static_cast<MemoryReader*>(user)->Bytes->size());
}

sf_count_t MemorySeek(sf_count_t offset, int whence, void* user) {
    auto* reader = static_cast<MemoryReader*>(user);
    const auto size = static_cast<sf_count_t>(reader->Bytes->size());
    sf_count_t target = offset;
    if (whence == SEEK_CUR) {
        target += reader->Position;
    } else if (whence == SEEK_END) {
        target += size;
    }
    // Targets outside the data are pulled to its ends: in 100 bytes, SEEK_END with -20 gives 80,
    // while SEEK_SET with 150 gives 100.
    reader->Position = std::clamp<sf_count_t>(target, 0, size);
    return reader->Position;
}

sf_count_t MemoryRead(void* destination, sf_count_t count, void* user) {
    auto* reader = static_cast<MemoryReader*>(user);
    const auto size = static_cast<sf_count_t>(reader->Bytes->size());
    // Near the end the read comes up short, and at the end it returns 0: with 100 bytes and
    // position 90, a request for 32 copies 10.
    const sf_count_t available = std::clamp<sf_count_t>(size - reader->Position, 0, count);
    if (available > 0) {
        std::memcpy(destination, reader->Bytes->data() + reader->Position,
                    static_cast<std::size_t>(available));
    }
    reader->Position += available;
    return available;
}

// Fills the write slot of the callback table; sounds are opened for reading.
sf_count_t MemoryWrite(const void*, sf_count_t, void*) {
    return 0;
}

sf_count_t MemoryTell(void* user) {
    return static_cast<MemoryReader*>(user)->Position;
}

// Takes over the handle and closes it on either path, so callers must not use it afterwards.
std::optional<DecodedSound> ReadAll(SNDFILE* file, const SF_INFO& info, std::string& error) {
    // Checked before the resize, because these header figures decide how much memory is allocated.
    if (info.channels <= 0 || info.samplerate <= 0 || info.frames < 0 || info.frames > MaxFrames) {
        error = "unsupported sound layout";
        sf_close(file);
        return std::nullopt;
    }
    DecodedSound sound;
    sound.Channels = info.channels;
    sound.SampleRate = info.samplerate;
    sound.Samples.resize(static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(info.channels));
    const sf_count_t read = sf_readf_short(file, sound.Samples.data(), info.frames);
    // Trims to what was really decoded, so a cut-off file gives a shorter sound and not an error.
    // If 1000 stereo frames are announced and 600 read, 2000 samples shrink to 1200.
    sound.Samples.resize(static_cast<std::size_t>(std::max<sf_count_t>(read, 0)) *
                         static_cast<std::size_t>(info.channels));
    sf_close(file);
    return sound;
}

} // namespace

std::optional<DecodedSound> DecodeSoundFile(const std::filesystem::path& path, std::string& error) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        // There is no handle to ask, and with null libsndfile reports why the last open failed.
        error = sf_strerror(nullptr);
        return std::nullopt;
    }
    return ReadAll(file, info, error);
}

std::optional<DecodedSound> DecodeSoundBytes(const std::vector<std::uint8_t>& bytes, std::string& error) {
    // The reader and the callback table live on this stack frame, which is enough because ReadAll
    // closes the handle before returning.
    MemoryReader reader{&bytes};
    SF_VIRTUAL_IO io{MemoryLength, MemorySeek, MemoryRead, MemoryWrite, MemoryTell};
    SF_INFO info{};
    SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, &reader);
    if (file == nullptr) {
        error = sf_strerror(nullptr);
        return std::nullopt;
    }
    return ReadAll(file, info, error);
}

} // namespace Platform::Frontend
