/*
 * Parses small input scripts and checks the steps they give, then checks that bad lines are
 * refused with a message a user can act on. A line holds a frame number, an action and its
 * arguments; parsing sorts the steps by frame, and StepsAt picks out those of one frame.
 */
#include "platform/frontend/InputScript.h"

#include <gtest/gtest.h>

namespace Platform::Frontend {
namespace {

using Action = ScriptStep::Action;

TEST(InputScript, ParsesEveryActionInFrameOrder) {
    const auto script = InputScript::Parse(R"(# a game in progress
30 click StartButton
90 drag SoundPitchSlider 0.75   # bend the sound
60 press "Long Sound 1"
75 release "Long Sound 1"
60 click Sound2
120 focus off
121 pause on
)");
    const auto& steps = script.Steps();
    // The comment line gives no step. The frames are written 30, 90, 60, 75, 60, 120, 121 and come
    // out as 30, 60, 60, 75, 90, 120, 121.
    ASSERT_EQ(steps.size(), 7u);
    EXPECT_EQ(steps[0].Frame, 30u);
    EXPECT_EQ(steps[0].What, Action::Click);
    EXPECT_EQ(steps[0].Target, "StartButton");
    // Same frame: file order is kept.
    EXPECT_EQ(steps[1].Target, "Long Sound 1");
    EXPECT_EQ(steps[1].What, Action::Press);
    EXPECT_EQ(steps[2].Target, "Sound2");
    EXPECT_EQ(steps[3].What, Action::Release);
    EXPECT_EQ(steps[4].What, Action::Drag);
    EXPECT_FLOAT_EQ(steps[4].Value, 0.75f);
    EXPECT_EQ(steps[5].What, Action::Focus);
    EXPECT_FALSE(steps[5].Flag);
    EXPECT_EQ(steps[6].What, Action::Pause);
    EXPECT_TRUE(steps[6].Flag);
    EXPECT_EQ(script.StepsAt(60).size(), 2u);
    EXPECT_TRUE(script.StepsAt(61).empty());
    EXPECT_EQ(script.LastFrame(), 121u);
}

TEST(InputScript, NamesTheLineOfABadStep) {
    // The why field is a fragment that must occur in the message, so the rest of the wording may
    // change.
    const struct {
        const char* text;
        const char* why;
    } cases[] = {
        {"x click A", "frame number"},
        {"0 click A", "frame number"},
        {"-3 click A", "frame number"},
        {"5 click", "action and its target"},
        {"5 tap A", "unknown action \"tap\""},
        {"5 drag S", "drag needs"},
        {"5 drag S 1.5", "from 0 to 1"},
        {"5 drag S nan", "from 0 to 1"},
        {"5 drag S 0.5x", "from 0 to 1"},
        {"5 focus maybe", "on or off"},
        {"5 click \"Open", "unterminated quote"},
        {"5 click A B", "unexpected \"B\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            InputScript::Parse(std::string("# first\n\n") + c.text, "demo.txt");
            // Reached only when Parse did not throw.
            ADD_FAILURE() << "accepted";
        } catch (const ScriptError& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find("demo.txt:3: "), std::string::npos) << message;
            EXPECT_NE(message.find(c.why), std::string::npos) << message;
        }
    }
    EXPECT_THROW(InputScript::Load("/nonexistent/zimble/script.txt"), ScriptError);
}

} // namespace
} // namespace Platform::Frontend
