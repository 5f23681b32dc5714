/*
 * Provides the text work behind URL building: replacing placeholders in a template and
 * percent-encoding components. Replacement has two modes: plain substring, or whole word, where
 * find is a name and the text replaced is that name with the ':' before it. The Append variants
 * write to the end of out, and input must not view into out, whose buffer may move as it grows.
 */
#include "web/utilities/StringExtensions.h"

namespace Kelvane::Web::Utilities {

namespace {

bool IsWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// A word boundary between positions at - 1 and at of text (outside the text counts as non-word).
bool IsBoundary(std::string_view text, std::size_t at) {
    const bool before = at > 0 && IsWordChar(text[at - 1]);
    const bool after = at < text.size() && IsWordChar(text[at]);
    return before != after;
}

bool IsUnreserved(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

} // namespace

std::string StringExtensions::SafeReplace(std::string_view input, std::string_view find,
                                          std::string_view replace, bool matchWholeWord) {
    std::string result;
    AppendSafeReplace(result, input, find, replace, matchWholeWord);
    return result;
}

void StringExtensions::AppendSafeReplace(std::string& out, std::string_view input, std::string_view find,
                                         std::string_view replace, bool matchWholeWord) {
    if (!matchWholeWord) {
        // An empty find would match at the same position again and again, and the loop below would
        // never end.
        if (find.empty()) {
            out.append(input);
            return;
        }
        std::size_t from = 0;
        for (std::size_t at = input.find(find); at != std::string_view::npos; at = input.find(find, from)) {
            out.append(input.substr(from, at - from));
            out.append(replace);
            from = at + find.size();
        }
        out.append(input.substr(from));
        return;
    }

    // With find "id" and replace "7", "/users/:id/items/:idx" becomes "/users/7/items/:idx": the
    // second name runs on into 'x', so no boundary follows "id". Replaced text is not searched
    // again, so a value containing ":id" stays as it is.
    std::size_t from = 0;
    std::size_t at = input.find(':');
    while (at != std::string_view::npos) {
        const std::size_t nameStart = at + 1;
        const std::size_t nameEnd = nameStart + find.size();
        const bool matches = nameEnd <= input.size() && input.substr(nameStart, find.size()) == find &&
                             IsBoundary(input, nameStart) && IsBoundary(input, nameEnd);
        if (matches) {
            out.append(input.substr(from, at - from));
            out.append(replace);
            from = nameEnd;
            at = input.find(':', nameEnd);
        } else {
            // Moves on by one character only, so in "::id" the second colon is still tried.
            at = input.find(':', at + 1);
        }
    }
    out.append(input.substr(from));
}

void StringExtensions::AppendEscapedUriComponent(std::string& out, std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    for (const char c : text) {
        // Plain char may be signed, and a negative value would give a negative index into hex.
        // Bytes are encoded singly: a UTF-8 "é" becomes "%C3%A9". A '%' becomes "%25", so text
        // already escaped is escaped twice.
        const auto byte = static_cast<unsigned char>(c);
        if (IsUnreserved(byte)) {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(hex[byte >> 4]);
            out.push_back(hex[byte & 0x0F]);
        }
    }
}

std::string StringExtensions::EscapeUriComponent(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    AppendEscapedUriComponent(out, text);
    return out;
}

} // namespace Kelvane::Web::Utilities
