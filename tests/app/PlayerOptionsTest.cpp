/*
 * Tests the player's command line: option values, defaults, refusals and their messages, the
 * default data folder and the help text. Most tests pass through Parse and then read the returned
 * options or the text of the UsageError. Several cases cover options that affect each other, such
 * as a headless run, which needs something to play it and gets a limited number of games. One test
 * changes environment variables of the whole process, and another reads the README from the source
 * tree.
 */
#include "app/PlayerOptions.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>

using namespace Tavrin::Zimble::App;

namespace {

PlayerOptions Parse(std::vector<std::string> args) {
    // Puts a program name at index 0, as in argv, so that the cases list only what follows it.
    args.insert(args.begin(), "zimble");
    return ParsePlayerOptions(args);
}

} // namespace

TEST(PlayerOptions, ReadsEveryOption) {
    const auto o = Parse(
        {"-headless", "-autoplay", "-seed", "42", "-games", "2", "-data", "/tmp/d", "-prefs", "p.json"});
    EXPECT_TRUE(o.Headless);
    EXPECT_TRUE(o.Autoplay);
    EXPECT_EQ(o.Seed, 42u);
    EXPECT_EQ(o.Games, 2);
    EXPECT_EQ(o.DataDir, "/tmp/d");
    EXPECT_EQ(o.PrefsFile, "p.json");
}

TEST(PlayerOptions, DefaultsWithoutOptions) {
    const auto o = Parse({});
    EXPECT_FALSE(o.Headless);
    EXPECT_FALSE(o.Autoplay);
    EXPECT_EQ(o.Games, 0);
    EXPECT_EQ(o.PrefsFile, "");
    EXPECT_EQ(o.DataDir, DefaultDataDir());
    EXPECT_FALSE(o.DataDir.empty());
}

TEST(PlayerOptions, RefusesBadCommandLinesWithAClearReason) {
    struct Case {
        std::vector<std::string> args;
        const char* reason;
    };
    // A word that starts with a dash is not taken as a value: "-data -headless" lacks its value,
    // and "-5" after -seed is reported as an unknown option. The seed 99999999999 is above
    // 4294967295, the largest 32-bit unsigned number, and is refused rather than cut down.
    const Case cases[] = {
        {{"-games", "2", "-games", "3"}, "more than once"},
        {{"-fullscreen"}, "unknown option -fullscreen"},
        {{"-games"}, "-games needs a value"},
        {{"-data", "-headless"}, "-data needs a value"},
        {{"-games", "two"}, "-games needs a whole number"},
        {{"-games", "0"}, "-games needs a whole number"},
        {{"-games", "2x"}, "-games needs a whole number"},
        {{"-seed", "-5"}, "unknown option -5"},
        {{"-seed", "99999999999"}, "-seed needs a whole number"},
        {{"-headless", "yes"}, "unexpected argument 'yes'"},
        {{"play"}, "unexpected argument 'play'"},
        {{"-"}, "unknown option -"},
        {{"-headless"}, "-headless has nobody to play: add -autoplay or -script FILE"},
        {{"-headless", "-games", "2"}, "-headless has nobody to play"},
        {{"-rate-answer", "positive"}, "-rate-answer is how the scripted player answers: add -autoplay"},
    };
    for (const auto& c : cases) {
        try {
            Parse(c.args);
            // Reached only when nothing was thrown. ADD_FAILURE does not return, so the remaining
            // cases still run.
            ADD_FAILURE() << "accepted: " << c.reason;
        } catch (const UsageError& e) {
            // The reason needs to be only a part of the message, which may say more.
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
}

TEST(PlayerOptions, HelpAndVersionWinOverEverythingElse) {
    for (const char* help : {"-help", "-h", "--help"}) {
        // "many" is not a number and -fullscreen is unknown, so each would be refused without the
        // help option. They stand on both sides of it to show that position does not matter.
        const auto o = Parse({"-games", "many", help, "-fullscreen"});
        EXPECT_TRUE(o.Help) << help;
    }
    for (const char* version : {"-version", "--version"}) {
        const auto o = Parse({"-headless", version});
        EXPECT_TRUE(o.Version) << version;
        EXPECT_FALSE(o.Help);
    }
    EXPECT_NE(VersionText("zimble", "Android").find("zimble 0.1"), std::string::npos);
}

TEST(PlayerOptions, AHeadlessRunEndsByItself) {
    EXPECT_EQ(Parse({"-headless", "-autoplay"}).Games, DefaultHeadlessGames);
    EXPECT_EQ(Parse({"-headless", "-script", "s.txt"}).Games, DefaultHeadlessGames);
    // A count given by the user replaces the headless default.
    EXPECT_EQ(Parse({"-headless", "-autoplay", "-games", "7"}).Games, 7);
    EXPECT_EQ(Parse({"-autoplay"}).Games, 0) << "a window plays on until it is closed";
    // Analytics events reach the terminal of a headless run; a window's only when asked.
    EXPECT_TRUE(Parse({"-headless", "-autoplay"}).EchoAnalytics);
    EXPECT_FALSE(Parse({"-autoplay"}).EchoAnalytics);
    EXPECT_TRUE(Parse({"-echo-analytics"}).EchoAnalytics);
}

TEST(PlayerOptions, ARelativeXdgDataHomeIsIgnored) {
    const char* saved = std::getenv("XDG_DATA_HOME");
    // Copied before the first setenv, which may invalidate the pointer from getenv. From then on
    // saved serves only to tell an unset variable from a set one.
    const std::string previous = saved ? saved : "";
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("HOME", "/home/player", 1);
    // HOME is fixed just before, so the fallback path is known. The absolute path is used with
    // /zimble added; the other two values give the folder under HOME.
    const std::pair<const char*, const char*> cases[] = {
        {"/data/xdg", "/data/xdg/zimble"},
        {"relative/xdg", "/home/player/.local/share/zimble"},
        {"", "/home/player/.local/share/zimble"},
    };
    for (const auto& [xdg, expected] : cases) {
        ::setenv("XDG_DATA_HOME", xdg, 1);
        EXPECT_EQ(DefaultDataDir(), expected) << xdg;
    }
    ::setenv("HOME", home.c_str(), 1);
    if (saved) {
        ::setenv("XDG_DATA_HOME", previous.c_str(), 1);
    } else {
        ::unsetenv("XDG_DATA_HOME");
    }
}

// The README's option and key tables are the -help lines: same names, same meanings.
TEST(PlayerOptions, TheReadmeTablesAreTheHelpLines) {
    const auto without = [](std::string text, char unwanted) {
        std::erase(text, unwanted);
        return text;
    };
    std::set<std::string> helpLines;
    std::istringstream usage(UsageText("zimble"));
    for (std::string line; std::getline(usage, line);) {
        // The search starts after the two-space indent, and the next double space ends the name.
        // In "  -data DIR  folder" the gap is at 11, so substr(2, 9) gives "-data DIR", and the
        // meaning starts at 13.
        const auto gap = line.find("  ", 2);
        const auto meaning = gap == std::string::npos ? gap : line.find_first_not_of(' ', gap);
        if (line.starts_with("  ") && meaning != std::string::npos) {
            helpLines.insert(line.substr(2, gap - 2) + " = " + line.substr(meaning));
        }
    }
    std::ifstream readme(std::string(ZIMBLE_SOURCE_DIR) + "/README.md");
    // An unreadable file would otherwise leave the set empty and look like a README without
    // options.
    ASSERT_TRUE(readme.is_open());
    std::set<std::string> readmeLines;
    for (std::string line; std::getline(readme, line);) {
        // | `-data DIR` | meaning |
        const auto middle = line.find("` | ");
        if (line.starts_with("| `") && middle != std::string::npos && line.ends_with(" |")) {
            // In "| `-data DIR` | meaning |" middle is 12, so the name takes 11 characters from 2,
            // backticks included. The meaning starts at 16 and has 25 - 2 - 16 = 7 characters,
            // without the closing " |".
            const std::string name = line.substr(2, middle + 1 - 2);
            const std::string meaning = line.substr(middle + 4, line.size() - 2 - (middle + 4));
            readmeLines.insert(without(name, '`') + " = " + without(meaning, '`'));
        }
    }
    // Comparing sets ignores order and repeated lines, but an entry missing or worded differently
    // on either side fails.
    EXPECT_EQ(readmeLines, helpLines);
}

TEST(PlayerOptions, UsageNamesEveryOption) {
    const auto usage = UsageText("zimble");
    for (const char* option : {"-data", "-prefs", "-headless", "-autoplay", "-seed", "-games"}) {
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    }
}
