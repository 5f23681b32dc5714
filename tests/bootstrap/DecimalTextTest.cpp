/*
 * Pins down how text becomes a whole decimal number: spaces around it are trimmed, one sign is
 * allowed, and everything left must be digits that fit the target type. Failure is an empty
 * optional, which keeps it apart from a real 0. Separate tests cover the limits of narrower types
 * and which characters count as space.
 */
#include "bootstrap/DecimalText.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <string_view>

namespace {

using Tavrin::Base::Utils::ParseDecimalInteger;
using Tavrin::Base::Utils::TrimAsciiSpace;

TEST(DecimalText, ReadsOnlyWholeDecimalNumbersThatFit) {
    struct Case {
        std::string_view text;
        std::optional<std::int64_t> value;
    };
    // The limits are tested in pairs: the largest and smallest 64-bit values are read, and the
    // numbers one beyond them are refused, not wrapped or clamped.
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
        EXPECT_EQ(ParseDecimalInteger<std::int64_t>(c.text), c.value) << '"' << c.text << '"';
    }
}

TEST(DecimalText, RangeFollowsTheTargetType) {
    // The same text can pass or fail by type: "32768" is too big for 16 bits, whose range is
    // -32768 to 32767, but would fit in 32.
    EXPECT_EQ(ParseDecimalInteger<std::int16_t>("32767"), std::int16_t{32767});
    EXPECT_EQ(ParseDecimalInteger<std::int16_t>("-32768"), std::int16_t{-32768});
    EXPECT_EQ(ParseDecimalInteger<std::int16_t>("32768"), std::nullopt);
    EXPECT_EQ(ParseDecimalInteger<std::int16_t>("-32769"), std::nullopt);
    EXPECT_EQ(ParseDecimalInteger<std::int32_t>("-2147483648"), INT32_MIN);
    EXPECT_EQ(ParseDecimalInteger<std::int32_t>("2147483648"), std::nullopt);
    // Evaluated by the compiler, so the parser must stay usable in constant expressions or this
    // file no longer builds.
    static_assert(ParseDecimalInteger<std::int8_t>("-128") == std::int8_t{-128});
}

TEST(DecimalText, TrimsAsciiSpaceOnly) {
    // Vertical tab and form feed count as space too, while the space between x and y stays, since
    // only the ends are trimmed.
    EXPECT_EQ(TrimAsciiSpace(" \t\n\v\f\rx y\r\n"), "x y");
    EXPECT_EQ(TrimAsciiSpace("\xc2\xa0x"), "\xc2\xa0x"); // no-break space is not ASCII space
    EXPECT_EQ(TrimAsciiSpace(" \t "), "");
}

} // namespace
