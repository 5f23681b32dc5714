/*
 * Checks the ASCII text helpers: whole-string integer parsing, trimming, hex digit values and
 * comparison without regard to case. The parsing cases run from a table in which nullopt means
 * refused, so a text that is only partly a number must give nothing. Range cases sit exactly on a
 * type's limit and one step past it.
 */
#include "platform/ascii/AsciiText.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <string_view>

namespace {

using namespace Platform::Ascii;

TEST(AsciiText, ReadsOnlyWholeDecimalNumbersThatFit) {
    struct Case {
        std::string_view text;
        std::optional<std::int64_t> value;
    };
    const Case cases[] = {
        {"0", 0},
        {" \t+42\r\n", 42},
        {"-0", 0},
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"9223372036854775808", std::nullopt},
        {"-9223372036854775809", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"-", std::nullopt},
        {"--5", std::nullopt},
        {"+-5", std::nullopt},
        {"1 2", std::nullopt},
        {"1.0", std::nullopt},
        {"0x1", std::nullopt},
        {"1,000", std::nullopt},
        {"\xd9\xa3", std::nullopt}, // a non-ASCII digit
    };
    for (const auto& c : cases) {
        // Space around the number is dropped but space inside it is not: " \t+42\r\n" gives 42,
        // while "1 2" gives nullopt.
        EXPECT_EQ(ParseDecimalInteger<std::int64_t>(c.text), c.value) << '"' << c.text << '"';
    }
}

TEST(AsciiText, RangeFollowsTheTargetType) {
    EXPECT_EQ(ParseDecimalInteger<std::int16_t>("32767"), std::int16_t{32767});
    // The negative side reaches one further than the positive, so parsing the digits as int16_t
    // and negating afterwards would lose -32768.
    EXPECT_EQ(ParseDecimalInteger<std::int16_t>("-32768"), std::int16_t{-32768});
    EXPECT_EQ(ParseDecimalInteger<std::int16_t>("32768"), std::nullopt);
    EXPECT_EQ(ParseDecimalInteger<std::int16_t>("-32769"), std::nullopt);
    EXPECT_EQ(ParseDecimalInteger<std::int32_t>("-2147483648"), INT32_MIN);
    EXPECT_EQ(ParseDecimalInteger<std::int32_t>("2147483648"), std::nullopt);
    // The static_assert also requires the parser to stay usable in constant expressions.
    static_assert(ParseDecimalInteger<std::int8_t>("-128") == std::int8_t{-128});
}

TEST(AsciiText, TrimsAsciiSpaceOnly) {
    EXPECT_EQ(Trim(" \t\n\v\f\rx y\r\n"), "x y");
    EXPECT_EQ(Trim("\xc2\xa0x"), "\xc2\xa0x"); // no-break space is not ASCII space
    EXPECT_EQ(Trim(" \t "), "");
}

TEST(AsciiText, HexDigitsAndCaseIgnoreOnlyAsciiLetters) {
    // '/' and ':' are the ASCII neighbours of '0' and '9', and '\xe9' is negative where char is
    // signed, so a table indexed by plain char would be read out of bounds.
    const std::pair<char, int> digits[] = {{'0', 0},  {'9', 9},  {'a', 10}, {'f', 15}, {'A', 10},   {'F', 15},
                                           {'g', -1}, {'G', -1}, {'/', -1}, {':', -1}, {'\xe9', -1}};
    for (const auto& [c, value] : digits) {
        EXPECT_EQ(HexDigitValue(c), value) << c;
    }
    EXPECT_TRUE(EqualsIgnoreCase("Content-Type", "content-TYPE"));
    EXPECT_TRUE(EqualsIgnoreCase("", ""));
    EXPECT_FALSE(EqualsIgnoreCase("Content-Type", "Content-Typ"));
    EXPECT_FALSE(EqualsIgnoreCase("A-B", "a_b"));
    // Bytes outside ASCII are compared as they are, whatever the locale would fold.
    EXPECT_FALSE(EqualsIgnoreCase("\xc9", "\xe9"));
    EXPECT_TRUE(EqualsIgnoreCase("\xc9t\xc9", "\xc9T\xc9"));
}

} // namespace
