/*
 * Checks how a command line is split into named options and how the typed getters read them. A
 * word that starts with a dash opens an option, and the word after it becomes the value unless it
 * starts with a dash too. The tests build argument lists through a small helper, then look at
 * values, defaults, number parsing and the refusal of repeated names.
 */
#include "bootstrap/arguments/Arguments.h"

#include <gtest/gtest.h>
#include <limits>

using Tavrin::Base::Utils::Arguments;
using Tavrin::Base::Utils::DuplicateArgumentException;

namespace {

// Puts a program path in front, as a real command line has, so the lists in the tests hold only
// what follows it. The list is taken by value because it is changed here.
Arguments Parse(std::vector<std::string> args) {
    args.insert(args.begin(), "/usr/bin/zimble");
    return Arguments(args);
}

} // namespace

TEST(Arguments, PairsOptionsWithTheirValues) {
    const auto a = Parse({"-data", "/tmp/x", "-headless", "-games", "2", "stray", "-last"});
    EXPECT_EQ(a.GetString("data", "none"), "/tmp/x");
    EXPECT_EQ(a.GetString("headless", "none"), "") << "an option followed by an option has no value";
    EXPECT_EQ(a.GetInt("games", 1), 2);
    EXPECT_EQ(a.GetString("last", "none"), "") << "an option at the end has no value";
    EXPECT_TRUE(a.GetBool("last"));
    EXPECT_FALSE(a.GetBool("stray")) << "a plain word after a value is ignored";
    EXPECT_FALSE(a.GetBool("/usr/bin/zimble"));
    EXPECT_EQ(a.GetString("missing", "fallback"), "fallback");
    // The names come back sorted, not in command-line order: "headless" was given before "games".
    EXPECT_EQ(a.Names(), (std::vector<std::string>{"data", "games", "headless", "last"}));
}

TEST(Arguments, NegativeNumberBecomesAnOptionOfItsOwn) {
    // "-5" starts with a dash, so it opens an option named "5", which then takes "7" as its value
    // and leaves "seed" empty.
    const auto a = Parse({"-seed", "-5", "7"});
    EXPECT_EQ(a.GetString("seed", "none"), "");
    EXPECT_EQ(a.GetInt("seed", 9), 0) << "present but empty parses to 0, not the default";
    EXPECT_EQ(a.GetString("5", "none"), "7");
}

TEST(Arguments, NamesAreExactAndALoneDashIsTheEmptyName) {
    const auto a = Parse({"-", "x", "-Data", "y"});
    EXPECT_EQ(a.GetString("", "none"), "x");
    EXPECT_EQ(a.GetString("Data", "none"), "y");
    EXPECT_FALSE(a.GetBool("data"));
}

TEST(Arguments, GetBoolIgnoresTheValue) {
    // Presence alone decides, so even the text "false" gives true.
    const auto a = Parse({"-autoplay", "false"});
    EXPECT_TRUE(a.GetBool("autoplay"));
}

TEST(Arguments, GetIntParsesOrGivesZero) {
    struct Case {
        const char* text;
        std::int32_t expected;
    };
    // Surrounding spaces and one sign are accepted. Anything else that is not a whole 32-bit
    // number gives 0, including 2147483648, which is one above the maximum.
    const Case cases[] = {
        {"42", 42},
        {"  -17 ", -17},
        {"+8", 8},
        {"2147483647", std::numeric_limits<std::int32_t>::max()},
        {" -2147483648", std::numeric_limits<std::int32_t>::min()}, // a leading "-" would make it an option
        {"2147483648", 0},
        {"99999999999999999999999", 0},
        {"12abc", 0},
        {"1.5", 0},
        {"abc", 0},
        {"+", 0},
        {"+-3", 0},
        {"", 0},
        {"   ", 0},
    };
    for (const auto& c : cases) {
        const auto a = Parse({"-n", c.text});
        // The default of 5 appears nowhere in the table, so a 0 here comes from parsing and not
        // from a missing option.
        EXPECT_EQ(a.GetInt("n", 5), c.expected) << "'" << c.text << "'";
    }
    EXPECT_EQ(Parse({}).GetInt("n", 5), 5);
}

TEST(Arguments, RepeatedOptionIsRefusedWithItsName) {
    try {
        // Another option stands between the two, so comparing neighbours would not find the
        // repeat. The exception's name has no dash, while its message shows the option as typed.
        Parse({"-games", "1", "-data", "d", "-games", "2"});
        FAIL() << "a repeated option must be refused";
    } catch (const DuplicateArgumentException& e) {
        EXPECT_EQ(e.Name(), "games");
        EXPECT_NE(std::string(e.what()).find("-games"), std::string::npos);
    }
    // A repeat that only arises from a value turning into an option counts too.
    EXPECT_THROW(Parse({"-x", "-x"}), DuplicateArgumentException);
}

TEST(Arguments, ReadsThisProcessCommandLine) {
    // gtest's own "--gtest_..." flags read as options whose names start with "-"; the path never does.
    const Arguments own;
    for (const auto& name : own.Names()) {
        // One leading dash is removed from each option, so "--gtest_" becomes a name that starts
        // with "-gtest".
        EXPECT_EQ(name.rfind("-gtest", 0), 0u) << name;
    }
    const char* argv[] = {"prog", "-a", "1"};
    EXPECT_EQ(Arguments(3, argv).GetInt("a", 0), 1);
    // The count limits what is read: with 0, the same array yields no option "a".
    EXPECT_FALSE(Arguments(0, argv).GetBool("a"));
}
