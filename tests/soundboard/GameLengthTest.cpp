/*
 * Checks how the text of a remote setting becomes a game length in seconds. ParseGameLength gives
 * a finite number or no value, and CurrentGameLength fetches the text through the shared
 * GameServices and uses 18 seconds when no number comes out.
 */
#include "soundboard/GameLength.h"

#include "soundboard/GameServices.h"

#include <gtest/gtest.h>
#include <optional>

using namespace Tavrin::Soundboard::Framework::Navigation;

TEST(GameLength, ParsesNumbersAsTheDeviceWritesThem) {
    struct Case {
        const char* text;
        std::optional<float> expected;
    };
    // Outer spaces and a comma between digits are accepted, but the whole text has to be one
    // number. 1e39 fits a double but exceeds the float range of about 3.4e38, so it counts as not
    // finite.
    const Case cases[] = {
        {"20", 20.0f},
        {"2.5", 2.5f},
        {"  -3 ", -3.0f},
        {"+4", 4.0f},
        {"0", 0.0f},
        {"1,000", 1000.0f},
        {"1e1", 10.0f},
        {".5", 0.5f},
        {"7.", 7.0f},
        {"3.5E-1", 0.35f},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"abc", std::nullopt},
        {"12abc", std::nullopt},
        {"1.5.2", std::nullopt},
        {"--1", std::nullopt},
        {",5", std::nullopt},
        {"1e", std::nullopt},
        // Not finite: a timer of that length must never be made.
        {"NaN", std::nullopt},
        {"Infinity", std::nullopt},
        {"-Infinity", std::nullopt},
        {"1e39", std::nullopt},
        {"1e400", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseGameLength(c.text), c.expected) << "'" << c.text << "'";
    }
}

TEST(GameLength, FallsBackTo18SecondsWhenTheRemoteValueIsMissingOrBad) {
    auto& services = GameServices::Current();
    services = {};
    EXPECT_EQ(CurrentGameLength(), 18.0f) << "remote configuration not connected";
    std::string value;
    std::string askedKey;
    // The lambda refers to the locals, so the loop can change the answer without reconnecting. For
    // the same reason the services are emptied before the test returns.
    services.GetConfigValue = [&](const std::string& key) {
        askedKey = key;
        return value;
    };
    // "-1" is a readable number and is passed on as it is; the 18 seconds replace only text that
    // does not parse.
    const std::pair<std::string, float> cases[] = {
        {"20", 20.0f}, {"", 18.0f}, {"soon", 18.0f}, {"-1", -1.0f}};
    for (const auto& [text, expected] : cases) {
        value = text;
        EXPECT_EQ(CurrentGameLength(), expected) << "'" << text << "'";
    }
    EXPECT_EQ(askedKey, "config_gameplay_seconds");
    services = {};
}
