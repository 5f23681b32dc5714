/*
 * Compares the portable number conversions with std::from_chars and std::to_chars, which serve as
 * the reference, so no expected results are written out here. Reading is compared by error code,
 * end position and value, writing by the exact text.
 */
#include "platform/engine/CharConv.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace Platform::Runtime {
namespace {

// The portable forms must read and write exactly what the standard library does.
TEST(CharConv, TheFallbackReadsWhatFromCharsReads) {
    for (const std::string text : {"0",
                                   "1.5",
                                   "-2.25e3",
                                   "1e400",
                                   "-1e400",
                                   "abc",
                                   "",
                                   ".5",
                                   "5.",
                                   "1e",
                                   "1e+",
                                   "1e-5x",
                                   "inf",
                                   "-Infinity",
                                   "nan",
                                   "+1",
                                   " 1",
                                   "12abc",
                                   "0x10",
                                   "-",
                                   "1.2.3",
                                   "4.9e-324",
                                   "1.7976931348623157e308"}) {
        // No input in the list gives -7, so a successful read that forgot to store its result
        // would show up.
        double expected = -7.0;
        double actual = -7.0;
        const auto want = std::from_chars(text.data(), text.data() + text.size(), expected);
        const auto got = CharConvFallback::FromChars(text.data(), text.data() + text.size(), actual);
        EXPECT_EQ(got.ec, want.ec) << '"' << text << '"';
        // The end position tells how much was used: "12abc" stops after two characters, and "1e+"
        // after one because its exponent has no digits.
        EXPECT_EQ(got.ptr - text.data(), want.ptr - text.data()) << '"' << text << '"';
        // NaN is unequal to itself, so for it only the code and the position are compared.
        if (want.ec == std::errc() && !std::isnan(expected)) {
            EXPECT_EQ(actual, expected) << '"' << text << '"';
        }
    }
}

TEST(CharConv, TheFallbackWritesWhatToCharsWrites) {
    // The lambda is generic to keep the argument's type. As a float, 0.1f is written "0.1";
    // widened to double it would need many more digits.
    auto both = [](auto value) {
        char want[64];
        char got[64];
        const auto w = std::to_chars(want, want + sizeof want, value);
        const auto g = CharConvFallback::ToCharsShortest(got, got + sizeof got, value);
        return std::make_pair(std::string(want, w.ptr), std::string(got, g.ptr));
    };
    // The values lie on both sides of the change of notation: 100000 is shorter as "1e+05", while
    // 123456 is shorter written out.
    for (const double value :
         {0.0, 1.0, -2.5, 0.1, 1.0 / 3, 100000.0, 123456.0, 1e7, 1e20, 1e21, 0.0001, 0.001, 1.5e-7, 5e-324,
          123456789012345680.0, std::numeric_limits<double>::max(), 18.0}) {
        const auto [want, got] = both(value);
        EXPECT_EQ(got, want);
    }
    for (const float value : {0.0f, 0.1f, 1.0f / 3, 2.5e-5f, 16777216.0f, 3.4e38f, 0.75f, 1e10f}) {
        const auto [want, got] = both(value);
        EXPECT_EQ(got, want);
    }
}

} // namespace
} // namespace Platform::Runtime
