/*
 * Tests the generator of scripted player input, which turns a scene's controls, a seed, a game
 * number and a length in seconds into a list of timed actions. The first test walks whole scripts
 * and checks timing, order and counts; the others check repeatability and unusual lengths or
 * controls. Only the returned list is examined, so no engine is needed.
 */
#include "app/AutoplayScript.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>

using namespace Tavrin::Zimble::App;
using Kind = ScriptedAction::Kind;

namespace {

bool SameScript(const std::vector<ScriptedAction>& a, const std::vector<ScriptedAction>& b) {
    // With both end iterators given, std::equal also compares lengths, so a script that is only
    // the beginning of the other is not equal. Times and values are compared without tolerance,
    // because the same inputs must repeat exactly.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const ScriptedAction& x, const ScriptedAction& y) {
                          return x.AtSeconds == y.AtSeconds && x.What == y.What && x.Target == y.Target &&
                                 x.Value == y.Value;
                      });
}

} // namespace

TEST(AutoplayScript, EveryGameUsesEveryKindOfControlInsideTheGame) {
    const auto controls = GameSceneControls();
    for (std::uint32_t seed : {1u, 2u, 99u}) {
        for (int game = 1; game <= 3; ++game) {
            const double seconds = 18.0;
            const auto script = MakeAutoplayScript(controls, seed, game, seconds);
            // A multiset keeps repeated clicks, so a count of 1 below means exactly one click; a
            // set would hide a second.
            std::multiset<std::string> clicked;
            std::vector<std::string> music;
            int presses = 0;
            int releases = 0;
            std::set<std::string> slid;
            for (std::size_t i = 0; i < script.size(); ++i) {
                const auto& a = script[i];
                EXPECT_GE(a.AtSeconds, 0.0);
                // For 18 seconds the limit is 15.3, which leaves the last 15% of the game without
                // scripted input.
                EXPECT_LT(a.AtSeconds, 0.85 * seconds);
                if (i > 0) {
                    EXPECT_LE(script[i - 1].AtSeconds, a.AtSeconds) << "sorted by time";
                }
                switch (a.What) {
                case Kind::Click:
                    clicked.insert(a.Target);
                    if (a.Target.rfind("Music_", 0) == 0) {
                        music.push_back(a.Target);
                    }
                    break;
                case Kind::Press:
                    ++presses;
                    break;
                case Kind::Release:
                    ++releases;
                    // releases is already incremented here, so the first release requires presses
                    // > 0.
                    EXPECT_GT(presses, releases - 1) << "a release follows its press";
                    break;
                case Kind::Slide:
                    slid.insert(a.Target);
                    EXPECT_GT(a.Value, 0.0f);
                    EXPECT_LT(a.Value, 1.0f);
                    EXPECT_NE(a.Value, 0.5f) << "a move away from the middle";
                    break;
                }
            }
            for (const auto& sound : controls.SoundButtons) {
                EXPECT_EQ(clicked.count(sound), 1u) << sound;
            }
            EXPECT_EQ(presses, 1);
            EXPECT_EQ(releases, 1);
            // Asserted before indexing; two clicks also mean that the script is not empty, so
            // back() below is valid.
            ASSERT_EQ(music.size(), 2u);
            EXPECT_NE(music[0], music[1]) << "the second music click switches tracks";
            EXPECT_EQ(slid, std::set<std::string>(controls.Sliders.begin(), controls.Sliders.end()));
            EXPECT_EQ(script.back().Target, controls.ResetButton) << "reset comes last";
        }
    }
}

TEST(AutoplayScript, TheSameSeedAndGameGiveTheSameScript) {
    const auto controls = GameSceneControls();
    EXPECT_TRUE(
        SameScript(MakeAutoplayScript(controls, 7, 1, 18.0), MakeAutoplayScript(controls, 7, 1, 18.0)));
    // Only the seed differs here, and only the game number in the check after it, so each must
    // change the script by itself.
    EXPECT_FALSE(
        SameScript(MakeAutoplayScript(controls, 7, 1, 18.0), MakeAutoplayScript(controls, 8, 1, 18.0)));
    EXPECT_FALSE(
        SameScript(MakeAutoplayScript(controls, 7, 1, 18.0), MakeAutoplayScript(controls, 7, 2, 18.0)));
}

TEST(AutoplayScript, ShortAndEmptyGamesStillGetAValidScript) {
    const auto controls = GameSceneControls();
    for (double seconds : {2.5, 0.0, -3.0}) {
        const auto script = MakeAutoplayScript(controls, 1, 1, seconds);
        EXPECT_FALSE(script.empty());
        for (const auto& a : script) {
            EXPECT_GE(a.AtSeconds, 0.0) << seconds;
            // For -3.0 the limit becomes 0, and with the lower bound above each action must then
            // sit at exactly 0.
            EXPECT_LE(a.AtSeconds, std::max(0.0, seconds)) << seconds;
        }
    }
    // Without controls there is nothing to act on, so the script is empty even for a game of
    // normal length.
    EXPECT_TRUE(MakeAutoplayScript({}, 1, 1, 18.0).empty());
}
