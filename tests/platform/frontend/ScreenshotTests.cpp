/*
 * Runs the game without a window through RenderScreenshot and checks both the written PNG and what
 * the scripted input did on the way. A test fills in the options with an output path, a number of
 * frames and mostly a script, renders, and then reads the model, the log or the file. The sound
 * button's listeners write the engine's frame count into the log, which shows when an input step
 * took effect. Each test works in a temporary folder of its own that is removed afterwards.
 */
#include "TestUi.h"
#include "platform/engine/Log.h"
#include "platform/frontend/Frontend.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace Platform::Frontend {
namespace {

using namespace Draw;
using namespace Testing;

class Screenshot : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep tests that run at the same time out of each
        // other's folders.
        directory = std::filesystem::temp_directory_path() /
                    ("zimble-shot-" + std::to_string(::getpid()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(directory);
        ui.soundButton->OnPress.AddListener([this] { log.push_back("press@" + Frame()); });
        ui.soundButton->OnRelease.AddListener([this] { log.push_back("release@" + Frame()); });
    }
    void TearDown() override { std::filesystem::remove_all(directory); }

    // TestUi has already stepped the engine once, so tests compare this count with a start value
    // and not with zero.
    std::string Frame() { return std::to_string(ui.engine.Clock().FrameCount()); }

    static std::vector<std::uint8_t> Read(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    TestUi ui;
    std::filesystem::path directory;
    std::vector<std::string> log;
};

TEST_F(Screenshot, AScriptPlaysTheGameUpToThePicturedFrame) {
    ScreenshotOptions options;
    options.Output = directory / "game.png";
    options.Frames = 12;
    // The start click comes first because its listener hides the menu, which lies over the sound
    // button.
    options.Script = InputScript::Parse(R"(
2 click StartButton
4 press SoundButton
7 release SoundButton
9 drag SoundPitchSlider 0.8
)");
    std::vector<std::uint64_t> frames;
    // These numbers belong to the run and count from 1, so the last of 12 is 12, while the
    // engine's own count goes on from startFrame.
    options.AfterFrame = [&](std::uint64_t frame) { frames.push_back(frame); };
    const auto startFrame = ui.engine.Clock().FrameCount();
    RenderScreenshot(ui.engine, options);
    EXPECT_EQ(frames.size(), 12u);
    EXPECT_EQ(frames.back(), 12u);
    EXPECT_EQ(ui.engine.Clock().FrameCount(), startFrame + 12);
    EXPECT_FALSE(ui.menu->ActiveSelf());
    // Steps act before their frame's Step, so the frame counter still shows the frame before.
    EXPECT_EQ(log, (std::vector<std::string>{"press@" + std::to_string(startFrame + 3),
                                             "release@" + std::to_string(startFrame + 6)}));
    EXPECT_NEAR(ui.sliderControl->Value(), 0.8f, 0.01f);
    const auto png = Read(options.Output);
    // Has to stop the test when the file is too short, since the next check reads bytes 1 to 3.
    // The letters PNG stand there, after the first byte of the signature.
    ASSERT_GT(png.size(), 1000u);
    EXPECT_EQ(std::vector<std::uint8_t>(png.begin() + 1, png.begin() + 4),
              (std::vector<std::uint8_t>{'P', 'N', 'G'}));
}

TEST_F(Screenshot, OverlayButtonsCanBeClickedByLabel) {
    bool open = true;
    std::vector<std::string> answers;
    ScreenshotOptions options;
    options.Output = directory / "dialog.png";
    options.Frames = 5;
    // The function builds its list from the current value of open, so the dialog is gone once its
    // button has been clicked.
    options.Overlays.push_back(std::make_shared<OverlayFunction>([&] {
        std::vector<Overlay> shown;
        if (open) {
            shown.push_back({Overlay::Kind::Dialog, "Rate us?", "", {{"Later", [&] {
                                                                          answers.push_back("later");
                                                                          open = false;
                                                                      }}}});
        }
        return shown;
    }));
    // The click on frame 3 closes the dialog, and the one on frame 4 can then reach the start
    // button beneath it.
    options.Script = InputScript::Parse("3 click Later\n4 click StartButton\n");
    RenderScreenshot(ui.engine, options);
    EXPECT_EQ(answers, (std::vector<std::string>{"later"}));
    EXPECT_FALSE(ui.menu->ActiveSelf()) << "the dialog was gone before the start click";
}

TEST_F(Screenshot, StepsNamingNothingOnScreenAreReportedAndSkipped) {
    Runtime::ScopedLogCapture captured;
    ScreenshotOptions options;
    options.Output = directory / "x.png";
    options.Frames = 3;
    // The start button exists, but it carries no slider, so a drag on it is reported just like an
    // unknown name. The number in the message is the line within the script.
    options.Script = InputScript::Parse("1 click Nobody\n2 drag StartButton 0.5\n");
    RenderScreenshot(ui.engine, options);
    EXPECT_TRUE(captured->Contains(Runtime::LogLevel::Warning, "Script line 1: nothing named \"Nobody\""));
    EXPECT_TRUE(
        captured->Contains(Runtime::LogLevel::Warning, "Script line 2: nothing named \"StartButton\""));
    // The failed drag must not count as a click, which would have hidden the menu.
    EXPECT_TRUE(ui.menu->ActiveSelf());
    EXPECT_TRUE(std::filesystem::exists(options.Output));
}

TEST_F(Screenshot, RefusesWhatCannotBePictured) {
    ScreenshotOptions options;
    // Each case puts right what the one before lacked: first there is no output path, then no
    // frame to picture, and last a folder that does not exist and is not created.
    EXPECT_THROW(RenderScreenshot(ui.engine, options), std::runtime_error);
    options.Output = directory / "none.png";
    options.Frames = 0;
    EXPECT_THROW(RenderScreenshot(ui.engine, options), std::runtime_error);
    options.Frames = 1;
    options.Output = directory / "missing-folder" / "shot.png";
    EXPECT_THROW(RenderScreenshot(ui.engine, options), std::runtime_error);
}

} // namespace
} // namespace Platform::Frontend
