#pragma once

#include "platform/draw/OverlayLayer.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/ui/UiPointer.h"

#include <map>
#include <memory>
#include <optional>

namespace Platform::Runtime {
class Engine;
}

namespace Platform::Draw {

// The rules every front end's pointers follow, in canvas coordinates (y down, as drawn): a pointer
// that goes down on an overlay belongs to the overlay until it comes up (its button counts when
// the pointer comes up over it); a modal overlay takes every pointer; any other pointer is a UI
// pointer of the game, released wherever it comes up. Losing focus or pausing releases every held
// control, so a held sound never outlives the player's finger.
class PointerRouter {
public:
    PointerRouter(Runtime::Engine& engine, OverlayLayer& overlays);

    void Down(int pointer, Runtime::Vector2 canvas);
    void Move(int pointer, Runtime::Vector2 canvas);
    void Up(int pointer, Runtime::Vector2 canvas);
    void CancelAll();

    // Raise the engine's focus and pause hooks (once per change).
    void SetFocus(bool focused);
    void SetPaused(bool paused);

    bool IsDown(int pointer) const { return pointers.contains(pointer); }

    // The smallest hit area of a control or an overlay button, in canvas units: a touch screen's
    // finger (see UiRaycaster::Raycast). 0, the default, hits exactly what is drawn.
    void SetMinimumTargetSize(float canvasUnits) { minimumTargetSize = canvasUnits; }

private:
    struct Pointer {
        std::unique_ptr<Runtime::UiPointer> Ui;
        std::optional<OverlayLayer::ButtonHit> OverlayButton; // it went down on an overlay button
    };

    static Runtime::Vector2 ToModel(Runtime::Vector2 canvas);

    Runtime::Engine& engine;
    OverlayLayer& overlays;
    std::map<int, Pointer> pointers;
    bool focused = true;
    bool paused = false;
    float minimumTargetSize = 0.0f;
};

} // namespace Platform::Draw
