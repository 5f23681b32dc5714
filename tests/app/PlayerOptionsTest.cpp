#include "app/PlayerOptions.h"

#include <gtest/gtest.h>

using namespace Tavrin::Zimble::App;

namespace {

PlayerOptions Parse(std::vector<std::string> args) {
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
    };
    for (const auto& c : cases) {
        try {
            Parse(c.args);
            ADD_FAILURE() << "accepted: " << c.reason;
        } catch (const UsageError& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
}

TEST(PlayerOptions, UsageNamesEveryOption) {
    const auto usage = UsageText("zimble");
    for (const char* option : {"-data", "-prefs", "-headless", "-autoplay", "-seed", "-games"}) {
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    }
}
