#pragma once

// Internal to the front end (includes SDL): the frame loop body shared by the window and the
// screenshot renderer.

#include "platform/draw/Screen.h"
#include "platform/frontend/Frontend.h"
#include "platform/frontend/InputRouter.h"
#include "platform/frontend/SdlSurface.h"

#include <SDL.h>
#include <optional>

namespace Platform::Frontend {

class Player {
public:
    // `keepsPixels`: the renderer's output holds its pixels from one frame to the next (SDL's
    // software renderer does; a GPU back buffer does not), so a frame can be drawn where it changed.
    Player(Runtime::Engine& engine, SDL_Renderer* renderer, FontSet& fonts, const PlayerOptions& options,
           bool keepsPixels = false);

    // `outputPerWindow`: renderer pixels per window coordinate.
    void HandleEvent(const SDL_Event& event, Runtime::Vector2 outputPerWindow);
    // One frame: the script's steps for it, then Draw::Screen::RunFrame. Answers whether the
    // output changed (and so wants presenting).
    bool RunFrame(double delta, bool draw = true);
    // See Draw::Screen::Draw.
    bool Draw(bool force = false) { return screen.Draw(force); }
    // The output lost what it showed (window exposed, resized): the next Draw draws.
    void Invalidate() { screen.Invalidate(); }

    std::uint64_t Frame() const { return screen.Frame(); }
    InputRouter& Input() { return input; }
    const Draw::Painter& GetPainter() const { return screen.GetPainter(); }
    // Whether the script has steps in the given frame (the screenshot renderer draws the frame
    // before them so that overlay buttons are where the script expects them).
    bool ScriptActsAt(std::uint64_t frameNumber) const;

    // Where a script step aims: the object's drawn centre, else an overlay button with that label.
    std::optional<Runtime::Vector2> PositionOf(const std::string& name) const;

private:
    void ApplyScript(std::uint64_t frameNumber);

    static constexpr int ScriptPointer = 1000;

    Runtime::Engine& engine;
    const PlayerOptions& options;
    SdlSurface surface;
    Draw::Screen screen;
    InputRouter input;
};

} // namespace Platform::Frontend
