#include "TestUi.h"
#include "platform/draw/Painter.h"
#include "platform/draw/SceneRenderer.h"
#include "platform/frontend/Frontend.h"
#include "platform/frontend/SdlSurface.h"
#include "platform/frontend/SoftwareCanvas.h"
#include "support/PngUnfilter.h"
#include "support/PrivateXvfb.h"

#include <SDL.h>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <sys/wait.h>
#include <unistd.h>
#if ZIMBLE_TEST_HAVE_ZLIB
#include <zlib.h>
#endif

namespace Platform::Frontend {
namespace {

using namespace Draw;
using namespace Testing;
using Runtime::Rect;
using TestSupport::HaveXvfb;
using TestSupport::PrivateXvfb;

// The windowed player needs an X server: the test runs itself again under a private one (one
// server per run, so parallel tests do not meet), where ZIMBLE_IN_XVFB is set.
bool InsideXvfb() {
    const char* flag = std::getenv("ZIMBLE_IN_XVFB");
    return flag != nullptr && std::string(flag) == "1";
}

#if ZIMBLE_TEST_HAVE_ZLIB
// Inflates our own PNG (one IDAT, RGBA, 8 bits) back to pixels.
RgbaImage ReadPng(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> png{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto big = [&](std::size_t at) {
        return std::uint32_t{png[at]} << 24 | std::uint32_t{png[at + 1]} << 16 |
               std::uint32_t{png[at + 2]} << 8 | png[at + 3];
    };
    RgbaImage image;
    std::vector<std::uint8_t> idat;
    for (std::size_t at = 8; at + 8 <= png.size();) {
        const std::uint32_t length = big(at);
        const std::string type(png.begin() + static_cast<long>(at) + 4,
                               png.begin() + static_cast<long>(at) + 8);
        if (type == "IHDR") {
            image.Width = static_cast<int>(big(at + 8));
            image.Height = static_cast<int>(big(at + 12));
        } else if (type == "IDAT") {
            idat.insert(idat.end(), png.begin() + static_cast<long>(at) + 8,
                        png.begin() + static_cast<long>(at + 8 + length));
        }
        at += 12 + length;
    }
    const std::size_t stride = static_cast<std::size_t>(image.Width) * 4;
    std::vector<std::uint8_t> raw((stride + 1) * static_cast<std::size_t>(image.Height));
    uLongf size = static_cast<uLongf>(raw.size());
    EXPECT_EQ(uncompress(raw.data(), &size, idat.data(), static_cast<uLong>(idat.size())), Z_OK);
    image.Pixels = TestSupport::UnfilterRgba(raw, image.Width, image.Height);
    return image;
}

#endif

// Outside Xvfb: runs this one test again inside a private server and checks its result there;
// answers true, and the caller returns (skipped when `skip` is set). Inside: false, the caller tests.
bool RanUnderXvfb(const std::string& test, std::string& skip) {
    if (InsideXvfb()) {
        return false;
    }
    if (!HaveXvfb()) {
        skip = "Xvfb is not installed: the windowed player is not tested here";
        return true;
    }
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    // The X and D-Bus client libraries keep allocations for the life of the process, which a
    // leak checker would report; the front end's own code is leak-checked by the other tests.
    const std::string command = "ZIMBLE_IN_XVFB=1 SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 " +
                                PrivateXvfb() + " -s '-screen 0 800x1100x24' '" + self +
                                "' --gtest_filter=" + test + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    EXPECT_NE(pipe, nullptr);
    if (pipe == nullptr) {
        return true;
    }
    std::string output;
    std::array<char, 4096> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) {
        output += buffer.data();
    }
    const int status = ::pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    if (output.find("[  SKIPPED ]") != std::string::npos) {
        skip = "the X server could not be used:\n" + output;
        return true;
    }
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
    return true;
}

TEST(Windowed, PlaysAScriptedGameInAWindowUnderXvfb) {
    if (std::string skip; RanUnderXvfb("Windowed.PlaysAScriptedGameInAWindowUnderXvfb", skip)) {
        if (!skip.empty()) {
            GTEST_SKIP() << skip;
        }
        return;
    }

    const auto directory =
        std::filesystem::temp_directory_path() / ("zimble-window-" + std::to_string(::getpid()));
    std::filesystem::create_directories(directory);
    // SDL's software renderer keeps the window's pixels; OpenGL (Mesa's software rasteriser under
    // Xvfb) keeps the frame in a texture. Both draw only what changed, and both must show it all.
    for (const bool software : {true, false}) {
        SCOPED_TRACE(software ? "software renderer" : "default renderer");
        TestUi ui;
        std::vector<std::string> log;
        ui.soundButton->OnPress.AddListener([&] { log.push_back("press"); });
        ui.soundButton->OnRelease.AddListener([&] { log.push_back("release"); });
        WindowOptions options;
        options.Width = 540;
        options.Height = 960;
        options.Sound = false;
        options.SoftwareRenderer = software;
        options.MaxFrames = 150; // about two and a half seconds at the display rate
        options.FinalScreenshot = directory / "window.png";
        options.Script = InputScript::Parse(R"(
20 click StartButton
40 press SoundButton
100 release SoundButton
110 drag SoundPitchSlider 0.8
)");
        const int result = RunWindowed(ui.engine, options);
        if (result != 0) {
            GTEST_SKIP() << "no window could be opened on the X server";
        }
        EXPECT_FALSE(ui.menu->ActiveSelf());
        EXPECT_EQ(log, (std::vector<std::string>{"press", "release"}));
        EXPECT_NEAR(ui.sliderControl->Value(), 0.8f, 0.01f);

#if ZIMBLE_TEST_HAVE_ZLIB
        // The window shows what the software renderer draws of the same state, give or take a few
        // levels of anti-aliasing.
        const RgbaImage shown = ReadPng(options.FinalScreenshot);
        ASSERT_EQ(shown.Width, 540);
        ASSERT_EQ(shown.Height, 960);
        SoftwareCanvas canvas(540, 960);
        FontSet fonts;
        SdlSurface surface(canvas.Renderer(), fonts);
        Painter painter(surface);
        SceneRenderer().Draw(painter, ui.engine);
        const RgbaImage expected = canvas.Capture();
        double difference = 0;
        for (std::size_t i = 0; i < shown.Pixels.size(); ++i) {
            difference += std::abs(int(shown.Pixels[i]) - int(expected.Pixels[i]));
        }
        EXPECT_LT(difference / static_cast<double>(shown.Pixels.size()), 2.0);
        // And what a player sees: the sound button where the menu was, the knob at 80 % (off its centre dot).
        EXPECT_TRUE(
            ColorNear(shown, TestUi::Pixel(Rect{140, 900, 360, 300}, 0.2f, 0.3f, 540), TestUi::SoundColor));
        EXPECT_TRUE(ColorNear(shown, TestUi::Pixel(Rect{140, 500, 800, 80}, 0.8f + 28.0f / 800.0f, 0.5f, 540),
                              Color::White(), 0.1f));
#else
        std::cout << "zlib is not installed: the window's picture is not compared\n";
#endif
    }
    std::filesystem::remove_all(directory);
}

// Escape and the Back key ask the game first; only when it does not take them does the window close.
TEST(Windowed, EscapeAndBackAreThePhonesBackButton) {
    if (std::string skip; RanUnderXvfb("Windowed.EscapeAndBackAreThePhonesBackButton", skip)) {
        if (!skip.empty()) {
            GTEST_SKIP() << skip;
        }
        return;
    }
    TestUi ui;
    WindowOptions options;
    options.Width = 270;
    options.Height = 480;
    options.Sound = false;
    options.SoftwareRenderer = true;
    options.MaxFrames = 400;
    int asked = 0;
    options.OnBack = [&] { return ++asked < 3; }; // the third press finds nothing open
    std::uint64_t lastFrame = 0;
    bool focusClickReachesTheGame = false;
    options.AfterFrame = [&](std::uint64_t frame) {
        lastFrame = frame;
        focusClickReachesTheGame =
            SDL_GetHintBoolean(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, SDL_FALSE) == SDL_TRUE;
        const SDL_Keycode keys[] = {SDLK_ESCAPE, SDLK_AC_BACK, SDLK_ESCAPE};
        if (frame % 10 == 0 && frame / 10 <= 3) {
            SDL_Event event{};
            event.type = SDL_KEYDOWN;
            event.key.keysym.sym = keys[frame / 10 - 1];
            SDL_PushEvent(&event);
            event.key.repeat = 1; // held down: one press, not many
            SDL_PushEvent(&event);
        }
    };
    ASSERT_EQ(RunWindowed(ui.engine, options), 0);
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(lastFrame, 30u) << "closed by the press the game did not take";
    // After another window had the focus, the first tap on this one is a tap on the game.
    EXPECT_TRUE(focusClickReachesTheGame);
}

// A DISPLAY with no server behind it: no window shows, which is said, not played unseen.
TEST(Windowed, NoWindowOnADisplayNobodyAnswers) {
    EXPECT_FALSE(ShowsWindows("offscreen", nullptr));
    EXPECT_FALSE(ShowsWindows("dummy", "x11"));
    EXPECT_TRUE(ShowsWindows("dummy", "dummy")) << "asked for by name";
    EXPECT_TRUE(ShowsWindows("x11", nullptr));
    EXPECT_TRUE(ShowsWindows("wayland", nullptr));
}

} // namespace
} // namespace Platform::Frontend
