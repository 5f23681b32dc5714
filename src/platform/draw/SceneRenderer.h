#pragma once

#include "platform/draw/Painter.h"
#include "platform/engine/Color.h"

namespace Platform::Runtime {
class Engine;
class Graphic;
} // namespace Platform::Runtime

namespace Platform::Draw {

// Where a graphic of the UI model lands on the reference canvas (y down), with its transform
// chain's rotation and scale applied (layout and hit tests ignore those; drawing does not).
Quad GraphicQuad(const Runtime::Graphic& graphic);

// Draws the UI model of the loaded scenes in its drawing order, in the game's look: images as
// rounded panels (a full-screen image as the background), buttons with a lip and a shadow that
// sink while pressed, slider knobs as discs, images with a fill amount as bars filled from the
// left, texts in DejaVu Sans (bold on buttons and for large sizes). Colours, canvas-group alpha,
// positions, rotations and scales come from the model as they are this frame.
class SceneRenderer {
public:
    // Behind everything when no image covers the canvas.
    static constexpr Runtime::Color BackgroundTop{0.20f, 0.27f, 0.40f, 1.0f};
    static constexpr Runtime::Color BackgroundBottom{0.11f, 0.15f, 0.25f, 1.0f};
    static constexpr Runtime::Color Letterbox{0.06f, 0.07f, 0.10f, 1.0f};

    void Draw(Painter& painter, Runtime::Engine& engine);
};

} // namespace Platform::Draw
