#pragma once

#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace Tavrin::Base::Utils {

// The text without the ASCII white space (space, \t \n \v \f \r) around it. Locale-free on purpose:
// numbers read from command lines, remote values and native answers must parse alike everywhere.
constexpr std::string_view TrimAsciiSpace(std::string_view text) {
    const auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!text.empty() && isSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// A decimal integer with optional white space around it and an optional sign; nothing else (no
// fraction, no hex, no separators) and only values that fit Int.
template <std::signed_integral Int>
constexpr std::optional<Int> ParseDecimalInteger(std::string_view text) {
    text = TrimAsciiSpace(text);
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

} // namespace Tavrin::Base::Utils
