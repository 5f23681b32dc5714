/*
 * Translates SDL mouse, touch, window and app events into pointer, focus and pause calls on a
 * pointer router that works in canvas coordinates. It also repairs clicks whose press SDL swallows
 * after the mouse was let go of by a focus loss or minimise. Such a loss leaves a debt in
 * mouseUpOwed; once the window is focused and unpaused again, the debt is turned into pressDropped
 * by asking stalePress. A later release with no press before it is then played as a full click,
 * while a press that does arrive clears both flags.
 */
#include "platform/frontend/InputRouter.h"

#include "platform/engine/Engine.h"

#include <utility>

namespace Platform::Frontend {

using Runtime::Vector2;

InputRouter::InputRouter(Runtime::Engine& engine, OverlayLayer& overlays, StalePressCheck stalePress)
    : pointers(engine, overlays), stalePress(std::move(stalePress)) {}

bool InputRouter::SdlDropsNextPress() {
    // SDL ignores a press of a button it believes is down; the global state asks the window system.
    const bool sdlDown = (SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON_LMASK) != 0;
    const bool reallyDown = (SDL_GetGlobalMouseState(nullptr, nullptr) & SDL_BUTTON_LMASK) != 0;
    // Only this mismatch loses a press: if both states say down, the button is still held and its
    // release is yet to come.
    return sdlDown && !reallyDown;
}

void InputRouter::Down(int id, Vector2 canvas) {
    pointers.Down(id, canvas);
}

void InputRouter::Move(int id, Vector2 canvas) {
    pointers.Move(id, canvas);
}

void InputRouter::Up(int id, Vector2 canvas) {
    pointers.Up(id, canvas);
}

void InputRouter::CancelAll() {
    // Read before the pointers are cancelled, because afterwards the mouse no longer counts as
    // down. The "or" keeps an earlier debt: a focus loss followed by a minimise finds nothing held
    // the second time.
    mouseUpOwed = mouseUpOwed || IsDown(MousePointer);
    pointers.CancelAll();
}

void InputRouter::SetFocus(bool value) {
    if (!value) {
        mouseUpOwed = mouseUpOwed || IsDown(MousePointer);
    }
    focused = value;
    pointers.SetFocus(value);
    if (value) {
        CheckStalePress();
    }
}

// Settles the debt once, and only when the window is both focused and unpaused; whichever of the
// two returns last triggers it. An empty stalePress counts as "no press will be dropped".
void InputRouter::CheckStalePress() {
    if (mouseUpOwed && focused && !paused) {
        mouseUpOwed = false;
        pressDropped = stalePress && stalePress();
    }
}

void InputRouter::SetPaused(bool value) {
    if (value) {
        mouseUpOwed = mouseUpOwed || IsDown(MousePointer);
    }
    paused = value;
    pointers.SetPaused(value);
    if (!value) {
        CheckStalePress();
    }
}

void InputRouter::Handle(const SDL_Event& event, const Viewport& view, Vector2 outputPerWindow) {
    // Mouse positions are in window coordinates: x = 100 with two output pixels per window unit
    // becomes output pixel 200 before the canvas mapping.
    auto fromWindow = [&](float x, float y) {
        return view.ToCanvas({x * outputPerWindow.x, y * outputPerWindow.y});
    };
    // Finger positions are fractions of the window, so 0.5 on an output 1080 pixels wide is pixel
    // 540.
    auto fromTouch = [&](float x, float y) {
        return view.ToCanvas(
            {x * static_cast<float>(view.OutputWidth), y * static_cast<float>(view.OutputHeight)});
    };
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
        // Touches arrive as finger events; SDL's mouse copies of them are ignored.
        if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID) {
            // A press that got through proves SDL is not dropping it, so its release must not be
            // turned into a second click.
            pressDropped = false;
            mouseUpOwed = false;
            Down(MousePointer,
                 fromWindow(static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
        }
        break;
    case SDL_MOUSEMOTION:
        if (event.motion.which != SDL_TOUCH_MOUSEID) {
            Move(MousePointer,
                 fromWindow(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)));
        }
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID) {
            const Vector2 at =
                fromWindow(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
            if (!focused || paused) {
                mouseUpOwed = false; // SDL saw this release: its button state is right again
            } else if (std::exchange(pressDropped, false) && !IsDown(MousePointer)) {
                Down(MousePointer, at); // the press SDL swallowed
            }
            Up(MousePointer, at);
        }
        break;
    case SDL_FINGERDOWN:
        // The mask keeps 30 bits of SDL's 64-bit finger id, so the result fits an int and is not
        // negative, which keeps it apart from MousePointer (-1). Motion and release must use the
        // same mask to reach the same pointer.
        Down(static_cast<int>(event.tfinger.fingerId & 0x3FFFFFFF),
             fromTouch(event.tfinger.x, event.tfinger.y));
        break;
    case SDL_FINGERMOTION:
        Move(static_cast<int>(event.tfinger.fingerId & 0x3FFFFFFF),
             fromTouch(event.tfinger.x, event.tfinger.y));
        break;
    case SDL_FINGERUP:
        Up(static_cast<int>(event.tfinger.fingerId & 0x3FFFFFFF),
           fromTouch(event.tfinger.x, event.tfinger.y));
        break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            SetFocus(true);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            SetFocus(false);
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            SetPaused(true);
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_MAXIMIZED:
            SetPaused(false);
            break;
        default:
            break;
        }
        break;
    case SDL_APP_WILLENTERBACKGROUND:
        SetPaused(true);
        break;
    case SDL_APP_DIDENTERFOREGROUND:
        SetPaused(false);
        break;
    default:
        break;
    }
}

} // namespace Platform::Frontend
