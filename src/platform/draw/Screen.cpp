/*
 * Steps the engine, then paints the scene and the overlays above it into a recorder, which decides
 * whether the output is touched. Lookups by name read the engine's current state first, then the
 * overlay buttons as last drawn.
 */
#include "platform/draw/Screen.h"

#include "platform/engine/Engine.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"

namespace Platform::Draw {

// The painter holds a reference to the recorder, so the recorder must stay declared before it.
Screen::Screen(Runtime::Engine& engine, Surface& output, OverlaySources overlays, AfterFrame afterFrame,
               FrameRecorder::Clip clip)
    : engine(engine), sources(std::move(overlays)), afterFrame(std::move(afterFrame)),
      recorder(output, std::move(clip)), painter(recorder) {}

bool Screen::RunFrame(double delta, bool draw) {
    ++frame;
    engine.Step(delta);
    if (afterFrame) {
        afterFrame(frame);
    }
    // Without `draw` the engine has still stepped, but nothing is painted and the answer is false.
    return draw && Draw();
}

bool Screen::Draw(bool force) {
    scene.Draw(painter, engine);
    overlays.Draw(painter, CollectOverlays(sources));
    painter.EndFrame();
    return recorder.Finish(force);
}

std::optional<Quad> Screen::Find(const std::string& name) const {
    if (auto object = engine.FindObject(name)) {
        if (auto graphic = object->GetComponent<Runtime::Graphic>(); graphic && graphic->GetRectTransform()) {
            return GraphicQuad(*graphic);
        }
        if (auto* rect = dynamic_cast<Runtime::RectTransform*>(&object->GetTransform())) {
            const auto box = rect->CanvasRect();
            const auto center = box.Center();
            Quad quad;
            // Flips y from bottom-up to top-down: 1500 becomes 1920 - 1500 = 420. Rotation and
            // scale are not applied here.
            quad.Center = {center.x, CanvasHeight - center.y};
            quad.Size = {box.width, box.height};
            return quad;
        }
    }
    // Also reached when the object exists but has neither a usable graphic nor a RectTransform.
    return overlays.FindButton(name);
}

} // namespace Platform::Draw
