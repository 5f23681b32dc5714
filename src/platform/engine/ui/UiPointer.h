#pragma once

#include "platform/engine/Ref.h"
#include "platform/engine/Vector2.h"

namespace Platform::Runtime {

class Engine;
class Selectable;

// Turns one pointer (mouse, or one finger) into control events, in canvas coordinates:
// Down presses the button under it or starts dragging the slider under it; Move drags; Up
// releases the pressed button and clicks it when the pointer is still over it. Used by the front
// end and by tests that click and drag through the model.
class UiPointer {
public:
    // `minimumTargetSize`: see UiRaycaster::Raycast (a finger's size on a touch screen; 0: exact).
    explicit UiPointer(Engine& engineIn, float minimumTargetSizeIn = 0.0f)
        : engine(engineIn), minimumTargetSize(minimumTargetSizeIn) {}

    void Down(Vector2 canvasPoint);
    void Move(Vector2 canvasPoint);
    void Up(Vector2 canvasPoint);
    // The pointer left without a click (focus lost, touch cancelled): releases what it held.
    void Cancel();

    // Down then Up at the same point.
    void Tap(Vector2 canvasPoint);

    // The control the pointer went down on, while it is down.
    Ref<Selectable> Captured() const { return captured; }

private:
    Engine& engine;
    float minimumTargetSize;
    Ref<Selectable> captured;
};

} // namespace Platform::Runtime
