/*
 * Compares the quick JSON check with two slower judges, the depth scan and nlohmann's parser, over
 * a table of texts. The table holds no expected answers: each is worked out from the judges at run
 * time, so a new case needs only its text. Texts with a NUL byte after or inside the value are
 * tested apart, because there the check is meant to be stricter than the parser.
 */
#include "platform/engine/JsonCheck.h"

#include "platform/engine/JsonDepth.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>

using Platform::Runtime::IsJsonText;

// The quick check must answer exactly as the depth scan and nlohmann's parser do together: a line
// it calls whole that the parser refuses would stay in an analytics file for good.
TEST(JsonCheck, AgreesWithTheParserOnEveryKindOfText) {
    // The large numbers sit around the greatest double, about 1.8e308, and show that the exponent
    // alone cannot decide: "0.1e309" is 1e308 and fits, "10e308" is 1e309 and does not. The depth
    // cases come in pairs of 64 and 65 levels, and an enclosing object counts as a level too: 63
    // brackets inside one make 64.
    const std::string cases[] = {
        "{}",
        "[]",
        " {\"a\": 1} ",
        "\xEF\xBB\xBF{}",
        "\xEF\xBB{}",
        "{\"a\":}",
        "{\"a\" 1}",
        "{,}",
        "[1,]",
        "[1 2]",
        "{\"a\": 1,}",
        "{\"a\": [1, {\"b\": null}], \"c\": true, \"d\": false}",
        "{\"a\": 1}}",
        "{\"a\": 1} x",
        "tru",
        "true",
        "nul",
        "null",
        "\"text\"",
        "",
        "   ",
        "[",
        "]",
        "{\"a\"}",
        "{1: 2}",
        // Numbers.
        "0",
        "-0",
        "01",
        "-",
        "1.",
        ".5",
        "1.5",
        "1e5",
        "1E+5",
        "1e-5",
        "1e",
        "1e+",
        "+1",
        "0x10",
        "-01",
        "1.7976931348623157e308",
        "1.8e308",
        "1e308",
        "1e309",
        "0.1e309",
        "0.0001e312",
        "10e308",
        "1e-400",
        "0e99999999999999999999",
        std::string(308, '0').insert(0, "1"),
        std::string(309, '0').insert(0, "1"),
        "123456789012345678901234",
        // Strings.
        "\"a\\\"b\"",
        "\"\\/\\b\\f\\n\\r\\t\"",
        "\"\\x\"",
        "\"\\u00e9\"",
        "\"\\u00G9\"",
        "\"\\ud83d\\ude00\"",
        "\"\\ud800\"",
        "\"\\ud800x\"",
        "\"\\ude00\"",
        "\"\\ud800\\u0041\"",
        "\"tab\tin\"",
        std::string("\"nul\0\"", 6),
        "\"\xc3\xa9\"",
        "\"\xc3\"",
        "\"\xff\"",
        "\"\xed\xa0\x80\"",
        "\"\xf0\x9f\x98\x80\"",
        "\"\xf4\x90\x80\x80\"",
        "\"\xe0\x80\xaf\"",
        "\"unterminated",
        "\"abcdefgh\"",
        "\"abcdefghijklmnop\\\"qrstuvwxyz\"",
        std::string(100, 'x').insert(0, "\"").append("\xc3\xa9").append(100, 'y').append("\""),
        // Depth.
        std::string(64, '[') + std::string(64, ']'),
        std::string(65, '[') + std::string(65, ']'),
        std::string(63, '[').insert(0, "{\"a\": ").append(63, ']').append("}"),
        std::string(64, '[').insert(0, "{\"a\": ").append(64, ']').append("}"),
    };
    for (const auto& text : cases) {
        // Some cases run to hundreds of bytes, so the trace shows just the start.
        SCOPED_TRACE(text.substr(0, 80));
        const bool expected =
            Platform::Runtime::IsWithinJsonDepth(text) && nlohmann::json::accept(text.begin(), text.end());
        EXPECT_EQ(IsJsonText(text), expected);
    }
    // The parser takes a NUL byte for the end of its input; JSON allows none, so neither does the check.
    for (const std::string_view text : {std::string_view("{\"a\": 1}\0{\"b\": 2}", 17),
                                        std::string_view("[1]\0", 4), std::string_view("\"a\0b\"", 5)}) {
        // The explicit lengths carry the NUL into the view; a plain literal would end before it
        // and test a different text.
        EXPECT_FALSE(IsJsonText(text));
    }
}
