/*
 * Pins down the exact results of the string helpers and the ordered dictionary, mainly at their
 * edges: word boundaries, empty arguments, raw bytes and repeated keys.
 */
#include "web/utilities/OrderedDictionary.h"
#include "web/utilities/StringExtensions.h"

#include <gtest/gtest.h>

using Kelvane::Web::Utilities::OrderedDictionary;
using Kelvane::Web::Utilities::StringExtensions;

namespace {

TEST(SafeReplace, WholeWordPlaceholders) {
    struct Case {
        const char *input, *find, *replace, *expected;
    };
    // A placeholder is a colon plus the name, ending where no word character follows. So :idx and
    // :id_ are left alone, in "::id" only the second colon is consumed, and in ":id:id" the next
    // colon ends the first name.
    const Case cases[] = {
        {"/u/:id/p/:id", "id", "7", "/u/7/p/7"},
        {"/u/:idx/:id_", "id", "7", "/u/:idx/:id_"},
        {"::id", "id", "7", ":7"},
        {":id:id", "id", "7", "77"},
        {"/u/:id", "", "7", "/u/7id"},             // an empty name: a colon before a word character
        {"/u/:a.b", "a.b", "$0\\1&", "/u/$0\\1&"}, // pattern and substitution characters are plain text
        {"/u/:a.b", "a.b", "", "/u/"},
        {"", "id", "7", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(StringExtensions::SafeReplace(c.input, c.find, c.replace, true), c.expected);
    }
}

TEST(SafeReplace, PlainReplacement) {
    EXPECT_EQ(StringExtensions::SafeReplace("a.b.a", "a", "$&", false), "$&.b.$&");
    // Matches are taken from the left without overlap: the first two letters become b and the
    // third remains.
    EXPECT_EQ(StringExtensions::SafeReplace("aaa", "aa", "b", false), "ba");
    // An empty search text leaves the input as it is, unlike in whole-word mode.
    EXPECT_EQ(StringExtensions::SafeReplace("abc", "", "x", false), "abc");
}

TEST(EscapeUriComponent, KeepsUnreservedAndEncodesEveryOtherByte) {
    EXPECT_EQ(StringExtensions::EscapeUriComponent("AZaz09-._~"), "AZaz09-._~");
    EXPECT_EQ(StringExtensions::EscapeUriComponent(" /?#[]@!$&'()*+,;=%:"),
              "%20%2F%3F%23%5B%5D%40%21%24%26%27%28%29%2A%2B%2C%3B%3D%25%3A");
    EXPECT_EQ(StringExtensions::EscapeUriComponent("\xC3\xA9\n"), "%C3%A9%0A");
    // The explicit length keeps the leading NUL in the string; a plain literal would end there.
    EXPECT_EQ(StringExtensions::EscapeUriComponent(std::string("\0\xFF", 2)), "%00%FF");
}

TEST(OrderedDictionary, KeepsFirstInsertionOrderAndExactKeys) {
    OrderedDictionary d;
    d.Set("b", "1");
    d.Set("a", "2");
    // Setting b again replaces its value but keeps its first place, ahead of a.
    d.Set("b", "3");
    d.Set("B", "4");
    std::vector<std::pair<std::string, std::string>> entries(d.begin(), d.end());
    EXPECT_EQ(entries, (decltype(entries){{"b", "3"}, {"a", "2"}, {"B", "4"}}));
    EXPECT_FALSE(d.ContainsKey("A"));
}

} // namespace
