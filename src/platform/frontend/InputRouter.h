#pragma once

// Internal to the front end (includes SDL).

#include "platform/draw/OverlayLayer.h"
#include "platform/draw/Painter.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/ui/UiPointer.h"

#include <SDL.h>
#include <functional>
#include <map>
#include <optional>

namespace Platform::Runtime {
class Engine;
}

namespace Platform::Frontend {

using Draw::OverlayLayer;
using Draw::Viewport;

// Turns SDL input into UI input: the left mouse button and each finger are pointers; positions
// come from the events themselves (SDL_GetMouseState does not follow pushed events). A pointer
// that goes down on an overlay belongs to the overlay until it comes up; a modal overlay takes
// every pointer. Window focus and minimise go to the engine's focus and pause hooks; losing
// either releases every held control, so a held sound never outlives the player's finger.
// Minimised or hidden is a phone app sent to the background: the game clock stops too.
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

    bool IsDown(int pointer) const { return pointers.contains(pointer); }

    static constexpr int MousePointer = -1;

private:
    struct Pointer {
        std::unique_ptr<Runtime::UiPointer> Ui;
        std::optional<OverlayLayer::ButtonHit> OverlayButton; // it went down on an overlay button
    };

    static Runtime::Vector2 ToModel(Runtime::Vector2 canvas);
    void CheckStalePress();

    Runtime::Engine& engine;
    OverlayLayer& overlays;
    StalePressCheck stalePress;
    std::map<int, Pointer> pointers;
    bool focused = true;
    bool paused = false;
    // The mouse was let go of by a focus loss or a minimise while its button was down.
    bool mouseUpOwed = false;
    // SDL will drop the next press: its release comes as a click.
    bool pressDropped = false;
};

} // namespace Platform::Frontend
