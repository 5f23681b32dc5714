#pragma once

#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

// Small text helpers for protocol and file text (header names, escapes, numbers in settings and
// answers). ASCII only and locale-free on purpose: the same text must read alike on every device,
// whatever locale the process runs in.
namespace Platform::Ascii {

// ' ', \t, \n, \v, \f and \r.
constexpr bool IsSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

constexpr char ToLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// 0 to 15 for 0-9, a-f and A-F; -1 for anything else.
constexpr int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Equal when only the case of ASCII letters differs.
constexpr bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (ToLower(a[i]) != ToLower(b[i])) {
            return false;
        }
    }
    return true;
}

// The text without the ASCII white space around it.
constexpr std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// A decimal integer with optional white space around it and an optional sign; nothing else (no
// fraction, no hex, no separators) and only values that fit Int.
template <std::signed_integral Int>
constexpr std::optional<Int> ParseDecimalInteger(std::string_view text) {
    text = Trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    // The magnitude may reach max + 1, the size of the minimum, so it is kept unsigned and wider.
    const std::uint64_t limit =
        static_cast<std::uint64_t>(std::numeric_limits<Int>::max()) + (negative ? 1 : 0);
    std::uint64_t magnitude = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Checked before the step so that even 64-bit targets cannot wrap.
        if (magnitude > (limit - digit) / 10) {
            return std::nullopt;
        }
        magnitude = magnitude * 10 + digit;
    }
    if (!negative) {
        return static_cast<Int>(magnitude);
    }
    // -(max + 1) cannot be written as a negated Int, so it is built from -max - 1.
    return magnitude == limit ? static_cast<Int>(-static_cast<Int>(limit - 1) - 1)
                              : static_cast<Int>(-static_cast<Int>(magnitude));
}

} // namespace Platform::Ascii
