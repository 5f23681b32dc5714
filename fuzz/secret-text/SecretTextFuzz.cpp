// Masking and log escaping of outside text: URLs, free text, form and JSON bodies, log lines.
// Input layout: the first byte picks the content type of the body; the rest is the text.
// Run: build-fuzz/fuzzers/zimble_secret_text_fuzz -max_total_time=60 NEW_DIR fuzz/secret-text/corpus
// (new inputs go to the first directory; keep fuzz/secret-text/corpus to its seeds and crash reproducers).

#include "FuzzSupport.h"
#include "platform/engine/Log.h"
#include "platform/engine/SecretText.h"

#include <cstddef>
#include <cstdint>
#include <string>

using Fuzz::Check;
using Platform::Runtime::Log;
using Platform::Runtime::SecretText;

namespace {

// What a sink may receive: no C0 control but the layout's, no DEL, no C1 control, only whole UTF-8.
void CheckSafe(const std::string& text, bool keepLayout) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        Check(c >= 0x20 || (keepLayout && (c == '\n' || c == '\t')));
        Check(c != 0x7F);
        if (c < 0x80) {
            continue;
        }
        std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        Check(c >= 0xC2 && c <= 0xF4 && i + length <= text.size());
        Check(!(c == 0xC2 && static_cast<unsigned char>(text[i + 1]) <= 0x9F));
        for (std::size_t k = 1; k < length; ++k) {
            Check((static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80);
        }
        i += length - 1;
    }
}

// Masking only ever replaces values: with none of its marks, a text comes back as it was.
bool HasMarks(const std::string& text) {
    return text.find_first_of("@?#;") != std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    static const char* types[] = {"application/json", "application/x-www-form-urlencoded", "text/plain", ""};
    const char* type = types[data[0] % 4];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    const auto url = SecretText::MaskUrl(text);
    const auto free = SecretText::MaskText(text);
    if (!HasMarks(text)) {
        Check(url == text && free == text);
    }
    const auto body = SecretText::MaskBody(text, type);
    if (data[0] % 4 >= 2) {
        Check(body == text);
    }
    (void)SecretText::IsSecretName(text);
    Check(SecretText::TokenTail(text).size() <= std::string(SecretText::kMask).size() + 4);

    CheckSafe(Log::Escape(text), false);
    const auto excerpt = Log::Excerpt(text, 64);
    CheckSafe(excerpt, false);
    Check(excerpt.size() <= 64 * 4 + 32);
    const auto shortened = Log::Shorten(text, 64);
    Check(shortened.size() <= 64 + 32);
    Check(text.size() > 64 || shortened == text);
    return 0;
}
