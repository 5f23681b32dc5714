#pragma once

// Internal to the front end (includes SDL).

#include "platform/draw/OverlayLayer.h"
#include "platform/draw/Painter.h"
#include "platform/draw/PointerRouter.h"
#include "platform/engine/Vector2.h"

#include <SDL.h>
#include <functional>

namespace Platform::Runtime {
class Engine;
}

namespace Platform::Frontend {

using Draw::OverlayLayer;
using Draw::Viewport;

// Turns SDL input into UI input: the left mouse button and each finger are pointers; positions
// come from the events themselves (SDL_GetMouseState does not follow pushed events). They follow
// the rules of every front end (Draw::PointerRouter): overlays first, held controls let go on a
// focus loss or a minimise, the game clock stopped while minimised or hidden.
class InputRouter {
public:
    // Answers whether SDL will drop the next press of the left button: it still counts the button
    // as down (its release happened while the window could not see it) while it is really up.
    using StalePressCheck = std::function<bool()>;

    InputRouter(Runtime::Engine& engine, OverlayLayer& overlays,
                StalePressCheck stalePress = SdlDropsNextPress);
    static bool SdlDropsNextPress();

    // `view`: where the canvas sits in the renderer output; `outputPerWindow`: renderer pixels
    // per window coordinate (high-DPI windows have more than one).
    void Handle(const SDL_Event& event, const Viewport& view, Runtime::Vector2 outputPerWindow);

    // Pointer input in canvas coordinates (y down, as drawn), for scripts and tests.
    void Down(int pointer, Runtime::Vector2 canvas);
    void Move(int pointer, Runtime::Vector2 canvas);
    void Up(int pointer, Runtime::Vector2 canvas);
    void CancelAll();

    void SetFocus(bool focused);
    void SetPaused(bool paused);

    bool IsDown(int pointer) const { return pointers.IsDown(pointer); }

    static constexpr int MousePointer = -1;

private:
    void CheckStalePress();

    Draw::PointerRouter pointers;
    StalePressCheck stalePress;
    bool focused = true;
    bool paused = false;
    // The mouse was let go of by a focus loss or a minimise while its button was down.
    bool mouseUpOwed = false;
    // SDL will drop the next press: its release comes as a click.
    bool pressDropped = false;
};

} // namespace Platform::Frontend
