#pragma once

#include "platform/draw/FrameRecorder.h"
#include "platform/draw/Overlay.h"
#include "platform/draw/OverlayLayer.h"
#include "platform/draw/Painter.h"
#include "platform/draw/SceneRenderer.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace Platform::Runtime {
class Engine;
}

namespace Platform::Draw {

// The longest frame delta a front end hands the game: a stall (a window dragged, a tab back from
// the background, a debugger) is not a jump of the game clock.
inline constexpr double LongestFrameDelta = 0.25;

// The game on one output, as every front end runs it: each frame the engine steps, then the scene
// and the overlays are drawn through a FrameRecorder, so a frame that looks like the one shown
// costs the output nothing. Also answers where a named thing was drawn (scripts and tests aim
// with it).
class Screen {
public:
    using AfterFrame = std::function<void(std::uint64_t frame)>;

    // `clip`: see FrameRecorder (set when the output keeps its pixels between frames).
    // `afterFrame`: called after each engine step with the frame's number (counting from 1).
    Screen(Runtime::Engine& engine, Surface& output, OverlaySources overlays, AfterFrame afterFrame = {},
           FrameRecorder::Clip clip = {});

    // One frame: Engine::Step(delta), the after-frame call, then (when `draw`) Draw(). Answers
    // whether the output changed (and so wants presenting).
    bool RunFrame(double delta, bool draw = true);
    // Draws the scene and the overlays; the output is touched only when they differ from what it
    // shows (or `force`). Answers whether it was.
    bool Draw(bool force = false);
    // The output lost what it showed (exposed, resized): the next Draw draws.
    void Invalidate() { recorder.Invalidate(); }

    // The number of the last frame run (0 before the first).
    std::uint64_t Frame() const { return frame; }
    const Painter& GetPainter() const { return painter; }
    const OverlayLayer& Overlays() const { return overlays; }
    OverlayLayer& Overlays() { return overlays; }

    // Where the named object was drawn (its graphic, else its rect), else the overlay button with
    // that label; in canvas units.
    std::optional<Quad> Find(const std::string& name) const;

private:
    Runtime::Engine& engine;
    OverlaySources sources;
    AfterFrame afterFrame;
    FrameRecorder recorder;
    Painter painter;
    SceneRenderer scene;
    OverlayLayer overlays;
    std::uint64_t frame = 0;
};

} // namespace Platform::Draw
