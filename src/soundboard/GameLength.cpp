/*
 * Turns configuration text into a game length in seconds. The parser walks the trimmed text once,
 * checks its form and copies the accepted characters into a plain number, which is then converted
 * and narrowed to float. The lookup at the end feeds it the remote value and covers each failure
 * with a fixed length.
 */
#include "soundboard/GameLength.h"

#include "platform/ascii/AsciiText.h"
#include "platform/engine/CharConv.h"
#include "platform/engine/CheckedNarrow.h"
#include "soundboard/GameServices.h"

#include <charconv>
#include <string>

namespace Tavrin::Soundboard::Framework::Navigation {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

std::optional<float> ParseGameLength(std::string_view untrimmed) {
    const std::string_view text = Platform::Ascii::Trim(untrimmed);
    const std::size_t end = text.size();
    // Leaves out a plus sign and the commas, which the conversion would not read: "+1,234.5e1"
    // becomes "1234.5e1", giving 12345.
    std::string number;
    std::size_t i = 0;
    if (i < end && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-') {
            number.push_back('-');
        }
        ++i;
    }
    // Set by a digit on either side of the point, so "." alone is rejected. It also gates commas:
    // ",5" fails at once, while "1,5" reads as 15.
    bool digits = false;
    // Whole part: digits with thousands separators between them.
    while (i < end && (IsDigit(text[i]) || (text[i] == ',' && digits))) {
        if (text[i] != ',') {
            number.push_back(text[i]);
            digits = true;
        }
        ++i;
    }
    if (i < end && text[i] == '.') {
        number.push_back('.');
        ++i;
        while (i < end && IsDigit(text[i])) {
            number.push_back(text[i]);
            digits = true;
            ++i;
        }
    }
    if (!digits) {
        return std::nullopt;
    }
    if (i < end && (text[i] == 'e' || text[i] == 'E')) {
        number.push_back('e');
        ++i;
        if (i < end && (text[i] == '+' || text[i] == '-')) {
            number.push_back(text[i]);
            ++i;
        }
        bool exponentDigits = false;
        while (i < end && IsDigit(text[i])) {
            number.push_back(text[i]);
            exponentDigits = true;
            ++i;
        }
        if (!exponentDigits) {
            return std::nullopt;
        }
    }
    // Leftover characters reject the whole text, so "12s" is not taken as 12.
    if (i != end) {
        return std::nullopt;
    }
    double value = 0.0;
    const auto [ptr, error] =
        Platform::Runtime::FromChars(number.data(), number.data() + number.size(), value);
    if (error != std::errc() || ptr != number.data() + number.size()) {
        return std::nullopt;
    }
    // A double holds 1e39 but a float cannot, so the range is checked again here.
    return Platform::Runtime::CheckedNarrow<float>(value);
}

} // namespace Tavrin::Soundboard::Framework::Navigation

namespace Tavrin::Soundboard::Framework::Navigation {

float CurrentGameLength() {
    const auto text = GameServices::Current().ConfigValue("config_gameplay_seconds");
    constexpr float fallback = 18.0f;
    // Empty text has no digits and so also ends in the fallback.
    return text ? ParseGameLength(*text).value_or(fallback) : fallback;
}

} // namespace Tavrin::Soundboard::Framework::Navigation
