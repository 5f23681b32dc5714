// Analytics files as a kill, a full disk or a hand left them: opening one mends it so that every
// line is whole, drops exactly the bytes it reports, and a second opening finds nothing to mend.
// Run: build-fuzz/fuzzers/json-lines -max_total_time=60 NEW_DIR fuzz/json-lines/corpus

#include "platform/engine/Log.h"
#include "platform/sdk/JsonLines.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <unistd.h>

using Platform::Sdk::JsonLinesFile;

namespace {

const std::filesystem::path& Folder() {
    static const std::filesystem::path folder = [] {
        Platform::Runtime::Log::SetSinks({});
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        auto path = base / ("zimble-json-lines-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        std::atexit([] { std::filesystem::remove_all(Folder()); });
        return path;
    }();
    return folder;
}

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = Folder() / "events.jsonl";
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    {
        JsonLinesFile lines(file);
        Check(lines.IsOpen());
        Check(lines.RepairedBytes() <= size);
        Check(std::filesystem::file_size(file) == size - lines.RepairedBytes());
    }
    const std::string mended = ReadAll(file);
    Check(mended.empty() || mended.back() == '\n');
    for (std::size_t start = 0; start < mended.size();) {
        const auto end = mended.find('\n', start);
        const std::string_view line(mended.data() + start, end - start);
        const auto kept = JsonLinesFile::MendLine(line);
        Check(kept && kept->size() == line.size());
        start = end + 1;
    }
    JsonLinesFile again(file);
    Check(again.RepairedBytes() == 0);
    Check(again.Append("{\"next\": true}"));
    return 0;
}
