#pragma once

#include "platform/draw/Overlay.h"

#include <cstdint>
#include <functional>

namespace Platform::Runtime {
class Engine;
}

namespace Platform::Browser {

struct PageOptions {
    // What the stand-in SDKs show over the game (dialogs, ads), asked every frame.
    Draw::OverlaySources Overlays;
    // Called after each engine step with the number of the frame just run (counting from 1).
    std::function<void(std::uint64_t frame)> AfterFrame;
    // The phone's back button (the browser's Back): true when the game used it, false when the
    // page should be left. Empty: Back leaves the page.
    std::function<bool()> Back;
};

// Plays the engine in the page's canvas: installs the WebAudio output, listens to touch, mouse,
// visibility and focus, and hands the frame loop to the browser (one Engine::Step with the real
// frame delta per animation frame, then the scene and the overlays are drawn). Returns at once;
// the engine must outlive the page. Throws std::runtime_error when the page has no WebGL.
void RunInPage(Runtime::Engine& engine, PageOptions options);

} // namespace Platform::Browser
