// Remote documents come from a server or a file the player names: any bytes must parse or be
// refused, never crash, and every kept value must be one the document really held.
#include "platform/sdk/RemoteConfigDocument.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Platform::Sdk::RemoteConfigDocument document;
    std::string error;
    const bool parsed = Platform::Sdk::RemoteConfigDocument::Parse(text, document, error);
    if (parsed == !error.empty()) {
        std::abort(); // refused without a reason, or a reason without a refusal
    }
    if (!parsed && (!document.Values.empty() || !document.Problems.empty())) {
        std::abort();
    }
    std::set<std::string_view> keys;
    for (const auto& [key, value] : document.Values) {
        if (!keys.insert(key).second) {
            std::abort(); // a JSON object keeps one value per key
        }
    }
    return 0;
}
