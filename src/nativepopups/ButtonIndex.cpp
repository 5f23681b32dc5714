#include "nativepopups/ButtonIndex.h"

#include "nativepopups/DialogResponse.h"

namespace Tavrin::Base::Framework::NativePopups::Infrastructure {

namespace {
bool IsWhite(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
} // namespace

std::optional<std::int16_t> ParseButtonIndex(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsWhite(text[begin])) {
        ++begin;
    }
    while (end > begin && IsWhite(text[end - 1])) {
        --end;
    }
    bool negative = false;
    if (begin < end && (text[begin] == '+' || text[begin] == '-')) {
        negative = text[begin] == '-';
        ++begin;
    }
    if (begin == end) {
        return std::nullopt;
    }
    // Wide enough that no run of digits can overflow before the range check stops it.
    std::int32_t value = 0;
    for (std::size_t i = begin; i < end; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
        if (value > 32768) {
            return std::nullopt;
        }
    }
    if (negative) {
        value = -value;
    }
    if (value > 32767) {
        return std::nullopt;
    }
    return static_cast<std::int16_t>(value);
}

std::string QuoteAnswer(std::string_view text) {
    static const char* digits = "0123456789abcdef";
    std::string out = "\"";
    for (const unsigned char c : text) {
        if (c < 0x20 || c == 0x7f || c == '"' || c == '\\') {
            out += "\\x";
            out += digits[c >> 4];
            out += digits[c & 0xf];
        } else {
            out += static_cast<char>(c);
        }
    }
    out += "\"";
    return out;
}

std::string ToString(DialogResponse response) {
    switch (response) {
    case DialogResponse::Yes:
        return "Yes";
    case DialogResponse::No:
        return "No";
    }
    return std::to_string(static_cast<int>(response));
}

std::string ToString(TripleDialogResponse response) {
    switch (response) {
    case TripleDialogResponse::Positive:
        return "Positive";
    case TripleDialogResponse::Neutral:
        return "Neutral";
    case TripleDialogResponse::Negative:
        return "Negative";
    }
    return std::to_string(static_cast<int>(response));
}

} // namespace Tavrin::Base::Framework::NativePopups::Infrastructure
