// The prefs file from disk: any content opens as a store (empty when unreadable, with one error
// line), and the next write replaces it with a file that reads back the same values.
// Run: build-fuzz/fuzz/prefs -max_total_time=60 NEW_DIR fuzz/prefs/corpus

#include "FuzzSupport.h"
#include "platform/engine/Prefs.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace Platform::Runtime;

namespace {

// NaN reads back as NaN, which == would call a difference.
bool Same(const std::optional<PrefValue>& a, const std::optional<PrefValue>& b) {
    if (a && b && std::holds_alternative<float>(*a) && std::holds_alternative<float>(*b)) {
        const float x = std::get<float>(*a);
        const float y = std::get<float>(*b);
        return x == y || (std::isnan(x) && std::isnan(y));
    }
    return a == b;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto path = Fuzz::Folder("prefs") / "prefs.json";
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    FilePrefsStore first(path);
    // Whatever was read must survive a write and read back unchanged.
    first.Set("fuzz.marker", 7);
    FilePrefsStore second(path);
    for (const char* key : {"sc", "fuzz.marker", "", "a"}) {
        Fuzz::Check(Same(first.Get(key), second.Get(key)));
    }
    Fuzz::Check(second.Get("fuzz.marker") == PrefValue{7});
    return 0;
}
