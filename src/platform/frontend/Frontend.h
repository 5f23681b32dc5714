#pragma once

#include "platform/draw/Overlay.h"
#include "platform/frontend/InputScript.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace Platform::Runtime {
class Engine;
}

namespace Platform::Frontend {

using Draw::OverlaySources;

// What both ways of showing the game share.
struct PlayerOptions {
    // What the stand-in SDKs show over the game (dialogs, ads), asked every frame.
    OverlaySources Overlays;
    // Timed input (-script FILE), applied at the start of its frames, before the engine steps.
    std::optional<InputScript> Script;
    // Called after each engine step with the number of the frame just run (counting from 1).
    std::function<void(std::uint64_t frame)> AfterFrame;
};

struct WindowOptions : PlayerOptions {
    std::string Title = "Zimble";
    // Window size in screen coordinates; 0 picks a phone-shaped window fitting the display.
    int Width = 0;
    int Height = 0;
    // Play through the default sound device (silent, with one warning, when there is none).
    bool Sound = true;
    // Draw with SDL's software renderer (identical pixels everywhere; used under Xvfb tests).
    bool SoftwareRenderer = false;
    // Stop after this many frames (0: until the window is closed or KeepRunning says no).
    std::uint64_t MaxFrames = 0;
    // Asked once per frame; false ends the loop.
    std::function<bool()> KeepRunning;
    // Written from the window's last frame when the loop ends (empty: none).
    std::filesystem::path FinalScreenshot;
    // Escape and the Back key are the phone's back button. When no dialog or ad took it, this is
    // asked: true when the game took it (closed its popup, or nothing to do mid-game), false to
    // quit. Empty: the back button quits.
    std::function<bool()> OnBack;
};

struct ScreenshotOptions : PlayerOptions {
    std::filesystem::path Output;
    // Asked after each frame; false stops before the picture is taken (nothing is written).
    std::function<bool()> KeepRunning;
    // The frame to picture: the engine steps this many frames, then the picture is taken.
    std::uint64_t Frames = 1;
    double FrameDelta = 1.0 / 60.0;
    int Width = 540;
    int Height = 960;
};

// A run without a window or a display (-headless -script): fixed steps, the script's input, drawn
// off screen only where a script step needs to find an overlay button.
struct OffscreenOptions : PlayerOptions {
    double FrameDelta = 1.0 / 60.0;
    // Stop after this many frames (0: when KeepRunning says no).
    std::uint64_t MaxFrames = 0;
    std::function<bool()> KeepRunning;
};
void RunOffscreen(Runtime::Engine& engine, const OffscreenOptions& options);

// Opens the window and plays until it is closed: events -> input, script, Engine::Step with the
// real frame delta (paced at the display rate), drawing, present. Window focus and minimise raise
// the engine's focus and pause hooks. Answers 0 when the player closed the window or a limit was
// reached, 1 when no window could be opened (the reason is in the log), NoRealDisplay when the
// only video driver SDL found draws nowhere (a DISPLAY with no server behind it; nothing is logged,
// the caller tells the user).
inline constexpr int NoRealDisplay = 2;
int RunWindowed(Runtime::Engine& engine, const WindowOptions& options);

// Steps the engine options.Frames times at a fixed delta with the script applied, draws the last
// frame with the software renderer (no display needed) and writes it as PNG. Throws
// std::runtime_error (or FontError, ScriptError) with a clear message when it cannot. False when
// KeepRunning stopped it first.
bool RenderScreenshot(Runtime::Engine& engine, const ScreenshotOptions& options);

// True when a window system is there to open a window on (DISPLAY or WAYLAND_DISPLAY set).
bool HasDisplay();

// Whether SDL's video driver of that name shows a window to someone: the off-screen and dummy
// drivers do not, unless SDL_VIDEODRIVER asked for them by name (tests do).
bool ShowsWindows(const std::string& videoDriver, const char* requestedDriver);

} // namespace Platform::Frontend
