// Analytics files as a kill, a full disk or a hand left them: opening one mends it so that every
// line is whole, drops exactly the bytes it reports, and a second opening finds nothing to mend;
// the quick JSON check it uses agrees with the parser on every input.
// Run: build-fuzz/fuzzers/json-lines -max_total_time=60 NEW_DIR fuzz/json-lines/corpus

#include "FuzzSupport.h"
#include "platform/engine/JsonCheck.h"
#include "platform/engine/JsonDepth.h"
#include "platform/sdk/JsonLines.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

using Platform::Sdk::JsonLinesFile;

namespace {

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The quick check the repair uses answers as the depth scan and the parser do together. The
    // parser takes a NUL byte for the end of its input; JSON allows none anywhere, so a text with
    // one is never JSON.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const bool json = text.find('\0') == std::string_view::npos &&
                      Platform::Runtime::IsWithinJsonDepth(text) &&
                      nlohmann::json::accept(text.begin(), text.end());
    Fuzz::Check(Platform::Runtime::IsJsonText(text) == json);
    const auto file = Fuzz::Folder("json-lines") / "events.jsonl";
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    {
        JsonLinesFile lines(file);
        Fuzz::Check(lines.IsOpen());
        Fuzz::Check(lines.RepairedBytes() <= size);
        Fuzz::Check(std::filesystem::file_size(file) == size - lines.RepairedBytes());
    }
    const std::string mended = ReadAll(file);
    Fuzz::Check(mended.empty() || mended.back() == '\n');
    for (std::size_t start = 0; start < mended.size();) {
        const auto end = mended.find('\n', start);
        const std::string_view line(mended.data() + start, end - start);
        const auto kept = JsonLinesFile::MendLine(line);
        Fuzz::Check(kept && kept->size() == line.size());
        start = end + 1;
    }
    JsonLinesFile again(file);
    Fuzz::Check(again.RepairedBytes() == 0);
    Fuzz::Check(again.Append("{\"next\": true}"));
    return 0;
}
