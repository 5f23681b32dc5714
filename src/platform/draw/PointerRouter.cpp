#include "platform/draw/PointerRouter.h"

#include "platform/engine/Engine.h"

namespace Platform::Draw {

using Runtime::Vector2;

PointerRouter::PointerRouter(Runtime::Engine& engine, OverlayLayer& overlays)
    : engine(engine), overlays(overlays) {}

Vector2 PointerRouter::ToModel(Vector2 canvas) {
    // The UI model counts y from the bottom of the canvas.
    return {canvas.x, CanvasHeight - canvas.y};
}

void PointerRouter::Down(int id, Vector2 canvas) {
    if (pointers.contains(id)) {
        Up(id, canvas);
    }
    Pointer& pointer = pointers[id];
    if (auto button = overlays.ButtonAt(canvas, minimumTargetSize)) {
        pointer.OverlayButton = std::move(*button);
        return;
    }
    if (overlays.IsModal()) {
        return; // on a modal overlay but off its buttons: the game below gets nothing
    }
    pointer.Ui = std::make_unique<Runtime::UiPointer>(engine, minimumTargetSize);
    pointer.Ui->Down(ToModel(canvas));
}

void PointerRouter::Move(int id, Vector2 canvas) {
    auto found = pointers.find(id);
    if (found != pointers.end() && found->second.Ui) {
        found->second.Ui->Move(ToModel(canvas));
    }
}

void PointerRouter::Up(int id, Vector2 canvas) {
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
        if (auto under = overlays.ButtonAt(canvas, minimumTargetSize);
            under && under->Label == pointer.OverlayButton->Label) {
            pointer.OverlayButton->OnClick();
        }
    }
}

void PointerRouter::CancelAll() {
    auto held = std::move(pointers);
    pointers.clear();
    for (auto& [id, pointer] : held) {
        if (pointer.Ui) {
            pointer.Ui->Cancel();
        }
    }
}

void PointerRouter::SetFocus(bool value) {
    if (value == focused) {
        return;
    }
    focused = value;
    if (!value) {
        CancelAll();
    }
    engine.NotifyApplicationFocus(value);
}

void PointerRouter::SetPaused(bool value) {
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
}

} // namespace Platform::Draw
