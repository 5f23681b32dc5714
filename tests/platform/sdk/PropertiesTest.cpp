/*
 * Pins down how property values and JSON text are written. Properties is checked as an ordered
 * list of named values, ToInvariantText as the number format, and the Json functions as the
 * builders of quoted strings, objects and timestamps. Most tests are tables of input and exact
 * expected text, because the output must not vary with locale or rounding.
 */
#include "platform/sdk/Properties.h"

#include "platform/sdk/JsonLines.h"

#include <gtest/gtest.h>
#include <limits>
#include <locale>
#include <nlohmann/json.hpp>

namespace {

using namespace Platform::Sdk;

TEST(Properties, KeepInsertionOrderAndReplaceInPlace) {
    Properties properties;
    properties.Set("b", 1);
    properties.Set("a", std::string("x"));
    // Setting an existing name changes its value, even to another type, but keeps its place: "b"
    // stays in front of "a".
    properties.Set("b", 2.5f);
    ASSERT_EQ(properties.Size(), 2u);
    EXPECT_EQ(properties.begin()->first, "b");
    EXPECT_EQ(std::get<float>(*properties.Find("b")), 2.5f);
    EXPECT_EQ(properties.Find("missing"), nullptr);
    EXPECT_TRUE(properties.Remove("b"));
    EXPECT_FALSE(properties.Remove("b"));
    EXPECT_EQ(properties.begin()->first, "a");
}

TEST(Properties, InvariantTextIsShortestRoundTrip) {
    // The shortest digits depend on the type: 0.1f and 0.1 both give 0.1, although the two values
    // differ. Whole numbers get no decimal point, and NaN and the infinities are written as words.
    const std::pair<PropertyValue, std::string> cases[] = {
        {0.1f, "0.1"},
        {1.0f, "1"},
        {1.25f, "1.25"},
        {-0.5f, "-0.5"},
        {16777216.0f, "16777216"},
        {0.1, "0.1"},
        {1.0 / 3.0, "0.3333333333333333"},
        {std::numeric_limits<float>::quiet_NaN(), "NaN"},
        {std::numeric_limits<float>::infinity(), "Infinity"},
        {-std::numeric_limits<double>::infinity(), "-Infinity"},
        {std::int32_t{3}, "3"},
        {std::numeric_limits<std::int32_t>::min(), "-2147483648"},
        {true, "true"},
        {std::string("a,b"), "a,b"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(ToInvariantText(value), text);
    }
    // Every float reads back to itself.
    for (float value : {0.3f, 1.0f / 3.0f, 123456.789f, 1e-7f, 3.4028235e38f}) {
        // Short text must not lose precision: reading it back has to give exactly the same float.
        EXPECT_EQ(std::stof(ToInvariantText(value)), value);
    }
}

// A device whose locale writes decimal commas must still produce the same texts.
TEST(Properties, InvariantTextIgnoresTheGlobalLocale) {
    // With these rules a stream would write 1234567 as 1.234.567 and 1.25 as 1,25.
    struct CommaDecimals : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        std::string do_grouping() const override { return "\3"; }
    };
    // The locale owns the new facet and deletes it. The global locale is shared by the whole
    // process, so the old one is kept for restoring.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimals));
    // The texts are made while the comma locale is active, but compared after it is restored, so a
    // failing check cannot leave it in place.
    const std::string texts[] = {ToInvariantText(1.25f), ToInvariantText(1234567.0),
                                 ToInvariantText(PropertyValue(std::int32_t{1234567})),
                                 Json::Object(Properties{{"f", 0.5f}})};
    std::locale::global(previous);
    EXPECT_EQ(texts[0], "1.25");
    EXPECT_EQ(texts[1], "1234567");
    EXPECT_EQ(texts[2], "1234567");
    EXPECT_EQ(texts[3], R"({"f": 0.5})");
}

TEST(JsonText, QuoteAlwaysGivesValidJson) {
    // Text and what a JSON reader gets back: well-formed UTF-8 unchanged, each bad byte as U+FFFD.
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "plain"},
        {"quote\" back\\slash", "quote\" back\\slash"},
        {"line\nbreak\ttab\x01\x7f", "line\nbreak\ttab\x01\x7f"},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5"},
        {"bad \xff", "bad \xef\xbf\xbd"},
        {"cut \xe2\x82", "cut \xef\xbf\xbd\xef\xbf\xbd"},
        {"surrogate \xed\xa0\x80", "surrogate \xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
        {"", ""},
    };
    for (const auto& [text, decoded] : cases) {
        // Parsing with a separate JSON library shows that the text is valid and what a reader
        // gets. The cut euro sign, two bytes of three, gives two replacement characters.
        EXPECT_EQ(nlohmann::json::parse(Json::Quote(text)).get<std::string>(), decoded) << text;
    }
}

TEST(JsonText, ObjectKeepsOrderAndNonFiniteNumbersStayValid) {
    Properties properties{{"z", 0.1f},
                          {"a", std::int32_t{3}},
                          {"n", std::numeric_limits<float>::quiet_NaN()},
                          {"t", std::string("x")},
                          {"b", false}};
    // JSON has no literal for NaN, so it is written as the string "NaN", which keeps the object
    // parseable.
    const std::string text = Json::Object(properties);
    EXPECT_EQ(text, R"({"z": 0.1, "a": 3, "n": "NaN", "t": "x", "b": false})");
    EXPECT_TRUE(nlohmann::json::accept(text));
}

// The exact bytes, since every line already written must keep its form: escapes are lower-case hex,
// DEL is escaped, each bad byte is its own U+FFFD, and plain runs around escapes stay whole.
TEST(JsonText, QuoteWritesTheseExactEscapes) {
    // The third kind of case passes a length of 3, since a plain literal would end at its leading
    // zero byte.
    const std::pair<std::string, std::string> cases[] = {
        {"Soundboard_PlaySound", R"("Soundboard_PlaySound")"},
        {"a\"b\\c", R"("a\"b\\c")"},
        {"\n\r\t", R"("\n\r\t")"},
        {std::string("\0\x1f\x7f", 3), R"("\u0000\u001f\u007f")"},
        {"run\x01run", R"("run\u0001run")"},
        {"caf\xc3\xa9!", "\"caf\xc3\xa9!\""},
        {"x\xff\xfey", R"("x\ufffd\ufffdy")"},
        {"\xc3", R"("\ufffd")"},
    };
    for (const auto& [text, quoted] : cases) {
        EXPECT_EQ(Json::Quote(text), quoted) << text;
    }
}

TEST(JsonText, UtcTimestampIsIso8601WithMilliseconds) {
    // Times before 1970 must round down: -1 ms is the last millisecond of 1969, where cutting
    // toward zero would give a wrong second. The value ending in 005 checks that milliseconds are
    // padded to three digits.
    const std::pair<long long, std::string> cases[] = {
        {1798572605123LL, "2026-12-29T19:30:05.123Z"},
        {0, "1970-01-01T00:00:00.000Z"},
        {-1, "1969-12-31T23:59:59.999Z"},
        {-2208988800000LL, "1900-01-01T00:00:00.000Z"},
        {951782400005LL, "2000-02-29T00:00:00.005Z"},
        {1709208000123LL, "2024-02-29T12:00:00.123Z"},
        {4107542399999LL, "2100-02-28T23:59:59.999Z"},
    };
    for (const auto& [millis, text] : cases) {
        const auto time = std::chrono::system_clock::time_point(std::chrono::milliseconds(millis));
        EXPECT_EQ(Json::UtcTimestamp(time), text) << millis;
    }
    // Sub-millisecond parts are cut, not rounded.
    const auto late = std::chrono::system_clock::time_point(std::chrono::microseconds(1999));
    EXPECT_EQ(Json::UtcTimestamp(late), "1970-01-01T00:00:00.001Z");
}

} // namespace
