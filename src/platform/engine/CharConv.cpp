/*
 * Converts numbers to and from text with the contract of std::from_chars and std::to_chars.
 * Emscripten builds forward to the fallback below, other builds to the standard library, and the
 * fallback is compiled in both. Its parser first measures the text that from_chars would accept
 * and gives only that to strtod. Its writer tries growing precisions until the text reads back
 * equal, then lays the digits out in the shorter notation.
 */
#include "platform/engine/CharConv.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace Platform::Runtime {

#if defined(__EMSCRIPTEN__)

std::from_chars_result FromChars(const char* first, const char* last, double& value) {
    return CharConvFallback::FromChars(first, last, value);
}

std::to_chars_result ToCharsShortest(char* first, char* last, double value) {
    return CharConvFallback::ToCharsShortest(first, last, value);
}

std::to_chars_result ToCharsShortest(char* first, char* last, float value) {
    return CharConvFallback::ToCharsShortest(first, last, value);
}

#else

std::from_chars_result FromChars(const char* first, const char* last, double& value) {
    return std::from_chars(first, last, value);
}

std::to_chars_result ToCharsShortest(char* first, char* last, double value) {
    return std::to_chars(first, last, value);
}

std::to_chars_result ToCharsShortest(char* first, char* last, float value) {
    return std::to_chars(first, last, value);
}

#endif

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The extent of what from_chars reads in its general format: [-]digits[.digits][e[+-]digits], or
// inf / infinity / nan (letter case ignored). No leading '+' and no white space, as from_chars.
const char* ScanNumber(const char* first, const char* last) {
    const char* at = first;
    if (at != last && *at == '-') {
        ++at;
    }
    auto word = [&](const char* text) {
        const std::size_t n = std::strlen(text);
        if (static_cast<std::size_t>(last - at) < n) {
            return false;
        }
        for (std::size_t i = 0; i < n; ++i) {
            // Setting bit 0x20 lowers an ASCII capital: 'I' (0x49) becomes 'i' (0x69).
            if ((at[i] | 0x20) != text[i]) {
                return false;
            }
        }
        at += n;
        return true;
    };
    // The longer word goes first; otherwise "infinity" would stop after "inf".
    if (word("infinity") || word("inf") || word("nan")) {
        return at;
    }
    const char* digits = at;
    while (at != last && IsDigit(*at)) {
        ++at;
    }
    bool any = at != digits;
    if (at != last && *at == '.') {
        ++at;
        const char* fraction = at;
        while (at != last && IsDigit(*at)) {
            ++at;
        }
        any = any || at != fraction;
    }
    // A lone "-" or "." has no digit, and returning first tells the caller that nothing matched.
    // ".5" and "5." both pass.
    if (!any) {
        return first;
    }
    if (at != last && (*at == 'e' || *at == 'E')) {
        const char* exponent = at + 1;
        if (exponent != last && (*exponent == '+' || *exponent == '-')) {
            ++exponent;
        }
        const char* digitsEnd = exponent;
        while (digitsEnd != last && IsDigit(*digitsEnd)) {
            ++digitsEnd;
        }
        // An exponent without digits is left unread: "1.5e+" ends before the 'e' and reads as 1.5.
        if (digitsEnd != exponent) {
            at = digitsEnd;
        }
    }
    return at;
}

// The fewest significant digits that read back as the same value, written as to_chars writes
// them: plain or scientific notation, whichever is shorter (plain on a tie).
template <class Number>
std::to_chars_result Shortest(char* first, char* last, Number value, int maxDigits) {
    char scientific[64];
    int digits = 1;
    for (; digits <= maxDigits; ++digits) {
        // The precision counts digits after the point, hence digits - 1. For 0.25, one digit gives
        // 2e-01, which does not read back, and two give 2.5e-01, which does.
        std::snprintf(scientific, sizeof scientific, "%.*e", digits - 1, static_cast<double>(value));
        if (static_cast<Number>(std::strtod(scientific, nullptr)) == value) {
            break;
        }
    }
    std::string sci(scientific);
    const std::size_t e = sci.find('e');
    if (e == std::string::npos || e + 2 >= sci.size()) {
        return {last, std::errc::value_too_large}; // not a finite number
    }
    const int exponent = std::atoi(sci.c_str() + e + 1);
    const bool negative = sci[0] == '-';
    std::string mantissa;
    for (std::size_t k = negative ? 1 : 0; k < e; ++k) {
        if (sci[k] != '.') {
            mantissa += sci[k];
        }
    }
    // One digit always stays, so zero is written as "0".
    while (mantissa.size() > 1 && mantissa.back() == '0') {
        mantissa.pop_back();
    }
    // Scientific: d[.ddd]e±XX.
    std::string shortSci = negative ? "-" : "";
    shortSci += mantissa.substr(0, 1);
    if (mantissa.size() > 1) {
        shortSci += '.';
        shortSci.append(mantissa, 1);
    }
    shortSci += sci.substr(e, 2);
    const std::string exponentDigits = std::to_string(exponent < 0 ? -exponent : exponent);
    // At least two exponent digits, as to_chars writes them: 5 becomes "05" and 100 stays.
    shortSci += (exponentDigits.size() < 2 ? "0" : "") + exponentDigits;
    // Plain.
    std::string plain = negative ? "-" : "";
    // Three layouts follow. For 0.001 the count is -2, giving "0." + "00" + "1"; for 1200 it is 4
    // with mantissa "12", so two zeros are added; for 12.5 it is 2, splitting "125" into "12.5".
    const int pointAt = exponent + 1; // digits before the decimal point
    if (pointAt <= 0) {
        plain += "0." + std::string(static_cast<std::size_t>(-pointAt), '0') + mantissa;
    } else if (static_cast<std::size_t>(pointAt) >= mantissa.size()) {
        plain += mantissa + std::string(static_cast<std::size_t>(pointAt) - mantissa.size(), '0');
    } else {
        plain += mantissa.substr(0, static_cast<std::size_t>(pointAt)) + "." +
                 mantissa.substr(static_cast<std::size_t>(pointAt));
    }
    // 10000 ties with 1e+04 at five characters and stays plain, while 100000 is longer than 1e+05
    // and goes scientific.
    const std::string& chosen = plain.size() <= shortSci.size() ? plain : shortSci;
    if (static_cast<std::ptrdiff_t>(chosen.size()) > last - first) {
        return {last, std::errc::value_too_large};
    }
    std::memcpy(first, chosen.data(), chosen.size());
    // No terminator is written, so the caller must use the returned pointer as the end.
    return {first + chosen.size(), std::errc()};
}

} // namespace

namespace CharConvFallback {

std::from_chars_result FromChars(const char* first, const char* last, double& value) {
    const char* end = ScanNumber(first, last);
    if (end == first) {
        return {first, std::errc::invalid_argument};
    }
    // The copy gives strtod its terminator and hides text that it would accept but from_chars
    // would not: "0x10" is cut to "0".
    const std::string text(first, end);
    char* parsedEnd = nullptr;
    const double parsed = std::strtod(text.c_str(), &parsedEnd);
    // Infinity without an 'i' in the text means overflow, as with "1e999"; value is then left
    // untouched.
    if (std::isinf(parsed) && text.find_first_of("iI") == std::string::npos) {
        return {end, std::errc::result_out_of_range};
    }
    value = parsed;
    return {first + (parsedEnd - text.c_str()), std::errc()};
}

std::to_chars_result ToCharsShortest(char* first, char* last, double value) {
    // 17 significant digits are enough for any finite double to read back exactly.
    return Shortest(first, last, value, 17);
}

std::to_chars_result ToCharsShortest(char* first, char* last, float value) {
    // Nine are enough for a float. Shortest compares after casting back to float, so 0.1f stops at
    // one digit instead of spelling out its double expansion.
    return Shortest(first, last, value, 9);
}

} // namespace CharConvFallback

} // namespace Platform::Runtime
