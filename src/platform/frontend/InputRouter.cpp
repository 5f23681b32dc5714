#include "platform/frontend/InputRouter.h"

#include "platform/engine/Engine.h"

#include <utility>

namespace Platform::Frontend {

using Runtime::Vector2;

InputRouter::InputRouter(Runtime::Engine& engine, OverlayLayer& overlays, StalePressCheck stalePress)
    : engine(engine), overlays(overlays), stalePress(std::move(stalePress)) {}

bool InputRouter::SdlDropsNextPress() {
    // SDL ignores a press of a button it believes is down; the global state asks the window system.
    const bool sdlDown = (SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON_LMASK) != 0;
    const bool reallyDown = (SDL_GetGlobalMouseState(nullptr, nullptr) & SDL_BUTTON_LMASK) != 0;
    return sdlDown && !reallyDown;
}

Vector2 InputRouter::ToModel(Vector2 canvas) {
    // The UI model counts y from the bottom of the canvas.
    return {canvas.x, Draw::CanvasHeight - canvas.y};
}

void InputRouter::Down(int id, Vector2 canvas) {
    if (pointers.contains(id)) {
        Up(id, canvas);
    }
    Pointer& pointer = pointers[id];
    if (auto button = overlays.ButtonAt(canvas)) {
        pointer.OverlayButton = std::move(*button);
        return;
    }
    if (overlays.IsModal()) {
        return; // on a modal overlay but off its buttons: the game below gets nothing
    }
    pointer.Ui = std::make_unique<Runtime::UiPointer>(engine);
    pointer.Ui->Down(ToModel(canvas));
}

void InputRouter::Move(int id, Vector2 canvas) {
    auto found = pointers.find(id);
    if (found != pointers.end() && found->second.Ui) {
        found->second.Ui->Move(ToModel(canvas));
    }
}

void InputRouter::Up(int id, Vector2 canvas) {
    auto found = pointers.find(id);
    if (found == pointers.end()) {
        return;
    }
    Pointer pointer = std::move(found->second);
    pointers.erase(found);
    if (pointer.Ui) {
        pointer.Ui->Up(ToModel(canvas));
    } else if (pointer.OverlayButton) {
        // Like a button: it counts when the finger comes up over what it went down on.
        if (auto under = overlays.ButtonAt(canvas); under && under->Label == pointer.OverlayButton->Label) {
            pointer.OverlayButton->OnClick();
        }
    }
}

void InputRouter::CancelAll() {
    auto held = std::move(pointers);
    pointers.clear();
    mouseUpOwed = mouseUpOwed || held.contains(MousePointer);
    for (auto& [id, pointer] : held) {
        if (pointer.Ui) {
            pointer.Ui->Cancel();
        }
    }
}

void InputRouter::SetFocus(bool value) {
    if (value == focused) {
        return;
    }
    focused = value;
    if (!value) {
        CancelAll();
    }
    engine.NotifyApplicationFocus(value);
    if (value) {
        CheckStalePress();
    }
}

void InputRouter::CheckStalePress() {
    if (mouseUpOwed && focused && !paused) {
        mouseUpOwed = false;
        pressDropped = stalePress && stalePress();
    }
}

void InputRouter::SetPaused(bool value) {
    if (value == paused) {
        return;
    }
    paused = value;
    if (value) {
        CancelAll();
    }
    // Like a phone app in the background: nothing in the game moves on until it comes back.
    engine.Clock().SetPaused(value);
    engine.NotifyApplicationPause(value);
    if (!value) {
        CheckStalePress();
    }
}

void InputRouter::Handle(const SDL_Event& event, const Viewport& view, Vector2 outputPerWindow) {
    auto fromWindow = [&](float x, float y) {
        return view.ToCanvas({x * outputPerWindow.x, y * outputPerWindow.y});
    };
    auto fromTouch = [&](float x, float y) {
        return view.ToCanvas(
            {x * static_cast<float>(view.OutputWidth), y * static_cast<float>(view.OutputHeight)});
    };
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
        // Touches arrive as finger events; SDL's mouse copies of them are ignored.
        if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID) {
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
