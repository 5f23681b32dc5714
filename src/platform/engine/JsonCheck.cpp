/*
 * Decides whether a text is JSON by moving one byte cursor through it from start to end. Document
 * drives the walk: it loops over values, keeps the open brackets on a fixed stack instead of
 * recursing, and calls a helper for each string, number, literal or object key. A helper moves the
 * shared cursor past what it accepts or returns false, which ends the whole check. Numbers are
 * judged by counting digits, with a real conversion only at the edge of a double's range.
 */
#include "platform/engine/JsonCheck.h"

#include "platform/engine/CharConv.h"
#include "platform/engine/JsonDepth.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace Platform::Runtime {

namespace {

// A helper tests for `end` before it reads, except where its caller has already looked at the
// current byte. After a false the position of `at` means nothing, so no other rule may be tried
// from there.
class Checker {
public:
    // Bytes are unsigned so that those from 0x80 up compare as large values and can index Plain.
    Checker(const char* begin, const char* end)
        : at(reinterpret_cast<const unsigned char*>(begin)),
          end(reinterpret_cast<const unsigned char*>(end)) {}

    bool Document() {
        if (end - at >= 3 && at[0] == 0xEF && at[1] == 0xBB && at[2] == 0xBF) {
            at += 3;
        }
        // Only the entries below `depth` are set; they are the containers still open, outermost
        // first.
        char open[MaxJsonDepth]; // '{' or '[' per level
        std::size_t depth = 0;
        for (;;) {
            // A value.
            SkipSpace();
            if (at == end) {
                return false;
            }
            const unsigned char c = *at;
            if (c == '{' || c == '[') {
                // Tested before the push, so 64 nested brackets pass, the 65th fails and `open` is
                // not overrun.
                if (depth == MaxJsonDepth) {
                    return false;
                }
                open[depth++] = static_cast<char>(c);
                ++at;
                SkipSpace();
                // An empty container is already a whole value and goes on to what follows it. A
                // closing bracket is not accepted where a value is due, so `[1,]` fails.
                if (at != end && *at == (c == '{' ? '}' : ']')) {
                    ++at;
                    --depth;
                } else if (c == '{') {
                    if (!Member()) {
                        return false;
                    }
                    continue;
                } else {
                    continue;
                }
            } else if (c == '"') {
                if (!String()) {
                    return false;
                }
            } else if (c == '-' || (c >= '0' && c <= '9')) {
                if (!Number()) {
                    return false;
                }
            } else if (!Literal()) {
                return false;
            }
            // What follows a value: the end, a comma, or the closing bracket of its container.
            for (;;) {
                SkipSpace();
                if (depth == 0) {
                    // The outermost value is complete and only whitespace may follow: `1 2` fails
                    // here.
                    return at == end;
                }
                if (at == end) {
                    return false;
                }
                const char closing = open[depth - 1] == '{' ? '}' : ']';
                if (*at == closing) {
                    ++at;
                    --depth;
                    // The container just closed is itself a value, so look again at what follows:
                    // in `[[1]]` the second `]` takes another round.
                    continue;
                }
                if (*at != ',') {
                    return false;
                }
                ++at;
                // In an object a key must come before the next value, so `{"a":1,}` fails in
                // Member.
                if (open[depth - 1] == '{') {
                    SkipSpace();
                    if (!Member()) {
                        return false;
                    }
                }
                break;
            }
        }
    }

private:
    void SkipSpace() {
        while (at != end && (*at == ' ' || *at == '\n' || *at == '\r' || *at == '\t')) {
            ++at;
        }
    }

    // `"key" :`, leaving the value to the caller.
    bool Member() {
        if (at == end || *at != '"' || !String()) {
            return false;
        }
        SkipSpace();
        if (at == end || *at != ':') {
            return false;
        }
        ++at;
        return true;
    }

    bool Literal() {
        for (const std::string_view word : {"true", "false", "null"}) {
            // The byte after the word is not looked at: for `truex` the `x` is left over and
            // Document refuses it.
            if (static_cast<std::size_t>(end - at) >= word.size() &&
                std::memcmp(at, word.data(), word.size()) == 0) {
                at += word.size();
                return true;
            }
        }
        return false;
    }

    // Bytes a text holds as they are: printable ASCII but the quote and the backslash.
    static constexpr std::array<bool, 256> Plain = [] {
        std::array<bool, 256> plain{};
        for (int c = 0x20; c < 0x80; ++c) {
            plain[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
        }
        return plain;
    }();

    // Eight bytes at a time while a long run lasts (a quote, a backslash, a control byte or the
    // start of a multi-byte character ends it), then byte by byte.
    void SkipPlain() {
        constexpr std::uint64_t ones = 0x0101010101010101ull;
        constexpr std::uint64_t highs = 0x8080808080808080ull;
        while (end - at >= 16 && Plain[at[0]] && Plain[at[1]] && Plain[at[2]] && Plain[at[3]]) {
            std::uint64_t word = 0;
            std::memcpy(&word, at + 4, 8);
            const std::uint64_t quote = word ^ (ones * '"');
            const std::uint64_t backslash = word ^ (ones * '\\');
            // A byte equal to the quote is 0 after the xor, and taking 1 away sets its high bit
            // (0x00 becomes 0xFF). Subtracting 0x20 does the same for control bytes, and `word`
            // itself shows bytes from 0x80. A borrow may flag a neighbour as well, but only beside
            // a real match, so the answer for the whole word holds.
            const std::uint64_t special = ((quote - ones) & ~quote) | ((backslash - ones) & ~backslash) |
                                          ((word - ones * 0x20) & ~word) | word;
            // A flagged word skips just the four bytes the table has passed; the loops below find
            // the exact stop.
            at += (special & highs) ? 4 : 12;
        }
        while (end - at >= 4 && Plain[at[0]] && Plain[at[1]] && Plain[at[2]] && Plain[at[3]]) {
            at += 4;
        }
        while (at != end && Plain[*at]) {
            ++at;
        }
    }

    bool String() {
        ++at; // the opening quote
        for (;;) {
            SkipPlain();
            if (at == end) {
                return false;
            }
            const unsigned char c = *at;
            if (c == '"') {
                ++at;
                return true;
            }
            if (c == '\\') {
                if (!Escape()) {
                    return false;
                }
            } else if (c < 0x20 || !Utf8()) {
                // SkipPlain stops here only at a control byte, which must be escaped, or at the
                // start of a multi-byte character.
                return false;
            }
        }
    }

    int Hex4() {
        if (end - at < 4) {
            return -1;
        }
        int value = 0;
        for (int i = 0; i < 4; ++i) {
            const unsigned char c = at[i];
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (digit < 0) {
                return -1;
            }
            value = value * 16 + digit;
        }
        at += 4;
        return value;
    }

    bool Escape() {
        ++at; // the backslash
        if (at == end) {
            return false;
        }
        const unsigned char c = *at++;
        if (c != 'u') {
            // strchr also finds the terminating zero of its list, so a zero byte needs its own
            // test.
            return std::strchr("\"\\/bfnrt", c) != nullptr && c != 0;
        }
        const int unit = Hex4();
        // A low surrogate is valid only after a high one, which consumes it below.
        if (unit < 0 || (unit >= 0xDC00 && unit <= 0xDFFF)) {
            return false;
        }
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            // A high surrogate must be followed by an escaped low one.
            if (end - at < 2 || at[0] != '\\' || at[1] != 'u') {
                return false;
            }
            at += 2;
            const int low = Hex4();
            // The -1 of a failed Hex4 is outside this range too.
            return low >= 0xDC00 && low <= 0xDFFF;
        }
        return true;
    }

    bool Utf8() {
        const unsigned char lead = *at;
        std::size_t length = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            // Only the second byte's range depends on the lead: these bounds shut out overlong
            // forms and, after 0xED, the surrogates.
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        if (static_cast<std::size_t>(end - at) < length) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const unsigned char next = at[k];
            if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) {
                return false;
            }
        }
        at += length;
        return true;
    }

    bool Digit() const { return at != end && *at >= '0' && *at <= '9'; }

    // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?, and within the range of a double.
    bool Number() {
        const unsigned char* start = at;
        if (*at == '-') {
            ++at;
        }
        if (!Digit()) {
            return false;
        }
        // The power of ten of the leading digit, to tell a number that is too large for a double.
        long magnitude = 0;
        bool nonZero = false;
        // A leading zero stands alone: `012` leaves `12` behind, which Document refuses.
        if (*at == '0') {
            ++at;
        } else {
            while (Digit()) {
                ++magnitude;
                ++at;
            }
            nonZero = true;
        }
        if (at != end && *at == '.') {
            ++at;
            if (!Digit()) {
                return false;
            }
            while (Digit()) {
                if (!nonZero) {
                    if (*at != '0') {
                        nonZero = true;
                    } else {
                        // Zeros between the point and the first other digit lower the power:
                        // `0.05` gives -1.
                        --magnitude;
                    }
                }
                ++at;
            }
        }
        long exponent = 0;
        if (at != end && (*at == 'e' || *at == 'E')) {
            ++at;
            bool negative = false;
            if (at != end && (*at == '+' || *at == '-')) {
                negative = *at == '-';
                ++at;
            }
            if (!Digit()) {
                return false;
            }
            while (Digit()) {
                // Stops growing once it reaches 100000, so a long exponent cannot overflow; its
                // remaining digits are still consumed.
                if (exponent < 100000) {
                    exponent = exponent * 10 + (*at - '0');
                }
                ++at;
            }
            exponent = negative ? -exponent : exponent;
        }
        if (!nonZero) {
            return true; // zero, however written
        }
        // The value is at least 10^(power-1) and below 10^power: `123` gives 3, `1.5e10` gives 1 +
        // 10 = 11. Very small numbers pass by the first test.
        const long power = magnitude + exponent;
        if (power <= 308) {
            return true; // below 1e308
        }
        if (power >= 310) {
            return false;
        }
        // Only power 309 is left, where counting cannot decide: `1e308` fits a double and `2e308`
        // does not.
        double value = 0;
        const auto [past, error] =
            FromChars(reinterpret_cast<const char*>(start), reinterpret_cast<const char*>(at), value);
        return error == std::errc{} && past == reinterpret_cast<const char*>(at);
    }

    const unsigned char* at;
    const unsigned char* end;
};

} // namespace

// An empty text is refused, since Document finds no value in it.
bool IsJsonText(std::string_view text) {
    return Checker(text.data(), text.data() + text.size()).Document();
}

} // namespace Platform::Runtime
