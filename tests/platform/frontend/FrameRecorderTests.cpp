/*
 * Draws a test screen through a FrameRecorder and checks both how much was redrawn and that the
 * result matches a full redraw. The scene renderer paints into the recorder, which passes drawing
 * on to the SDL surface only when Finish finds a difference from the frame before. KeptCanvas lets
 * the recorder clip to the changed area; the last test also uses a recorder without that ability,
 * which has to redraw everything.
 */
#include "TestUi.h"
#include "platform/draw/Painter.h"
#include "platform/draw/SceneRenderer.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/frontend/FrameRecorder.h"
#include "platform/frontend/SdlSurface.h"
#include "platform/frontend/SoftwareCanvas.h"

#include <SDL.h>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <utility>

namespace Platform::Frontend {
namespace {

using namespace Testing;

constexpr int Width = 540;
constexpr int Height = 960;

// A window-like output that keeps its pixels, drawn through the recorder frame after frame.
struct KeptCanvas {
    // The recorder calls the lambda with the area to confine drawing to, or with null to lift the
    // clip; SDL likewise takes a null rectangle as no clipping.
    explicit KeptCanvas(FontSet& fonts, int width = Width, int height = Height)
        : canvas(width, height), surface(canvas.Renderer(), fonts),
          recorder(surface,
                   [this](const PixelRect* area) {
                       const SDL_Rect rect =
                           area ? SDL_Rect{area->X, area->Y, area->Width, area->Height} : SDL_Rect{};
                       SDL_RenderSetClipRect(canvas.Renderer(), area ? &rect : nullptr);
                   }),
          painter(recorder) {}

    // Returns whether anything was drawn. EndFrame has to come before Finish, so that the recorder
    // compares a complete frame.
    bool Frame(Runtime::Engine& engine) {
        scene.Draw(painter, engine);
        painter.EndFrame();
        return recorder.Finish();
    }

    // The order of these members matters: they are built in order of declaration, and surface,
    // recorder and painter each use the one before.
    SoftwareCanvas canvas;
    SdlSurface surface;
    FrameRecorder recorder;
    Draw::Painter painter;
    Draw::SceneRenderer scene;
};

// A still screen is drawn once; a change is drawn where it is, and the pixels are those of a
// whole redraw, at any window scale (a shrinking fill uncovers its track, a moved knob its rail).
TEST(FrameRecorder, DrawsOnlyWhatChangedAndGivesTheSamePixels) {
    FontSet fonts;
    // The last size is not exactly 9:16 (900 * 9 / 16 = 506.25), so edges are also tried at an
    // uneven scale.
    for (const auto& [width, height] :
         {std::pair{Width, Height}, std::pair{720, 1280}, std::pair{506, 900}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        TestUi ui;
        ui.menu->SetActive(false);
        // A bar filled from the left the way a slider fills it: by its right anchor.
        auto fill = ui.Add("Fill", ui.bar, {0, 0, 0, 0});
        fill->AddComponent<Runtime::Image>()->SetColor(TestUi::StartColor);
        auto* fillRect = dynamic_cast<Runtime::RectTransform*>(&fill->GetTransform());
        fillRect->SetAnchoredPosition({0, 0});
        fillRect->SetAnchorMax({0.95f, 1});
        ui.engine.Step(1.0 / 60);
        KeptCanvas window(fonts, width, height);
        ASSERT_TRUE(window.Frame(ui.engine)) << "the first frame is drawn";
        EXPECT_EQ(window.recorder.LastDrawn().Width, width);
        EXPECT_FALSE(window.Frame(ui.engine)) << "nothing changed: nothing drawn";
        EXPECT_FALSE(window.Frame(ui.engine));

        // Each change builds on the state left by the one before: the release needs the press, and
        // the fill shrinks from 0.95 to 0.6, 0.4 and 0.3, so every step has to repaint track that
        // was covered.
        const std::function<void()> changes[] = {
            [&] { ui.sliderControl->SetValue(0.8f); },  [&] { ui.soundButton->Press(); },
            [&] { ui.soundButton->Release(); },         [&] { fillRect->SetAnchorMax({0.6f, 1}); },
            [&] { fillRect->SetAnchorMax({0.4f, 1}); }, [&] { fillRect->SetAnchorMax({0.3f, 1}); },
        };
        for (const auto& change : changes) {
            change();
            ASSERT_TRUE(window.Frame(ui.engine));
            const PixelRect drawn = window.recorder.LastDrawn();
            // At 540x960 the limit is 129600 of 518400 pixels.
            EXPECT_LT(drawn.Width * drawn.Height, width * height / 4) << "only around the change";

            // The reference is drawn with a new canvas, painter and scene renderer and no
            // recorder, so nothing from earlier frames can hide a stale pixel in the window.
            SoftwareCanvas whole(width, height);
            SdlSurface surface(whole.Renderer(), fonts);
            Draw::Painter painter(surface);
            Draw::SceneRenderer().Draw(painter, ui.engine);
            painter.EndFrame();
            const RgbaImage expected = whole.Capture();
            const RgbaImage shown = window.canvas.Capture();
            // Must stop the test on a mismatch, because the loop indexes both images by the size
            // of one.
            ASSERT_EQ(shown.Pixels.size(), expected.Pixels.size());
            int different = 0;
            for (std::size_t i = 0; i < shown.Pixels.size(); ++i) {
                // A difference of up to 2 in a value is let through; a single value that is off by
                // 3 fails the test.
                different += std::abs(int(shown.Pixels[i]) - int(expected.Pixels[i])) > 2 ? 1 : 0;
            }
            EXPECT_EQ(different, 0);
        }
    }
}

TEST(FrameRecorder, AWholeRedrawWhenTheOutputLostItsPixelsOrChangedShape) {
    FontSet fonts;
    TestUi ui;
    KeptCanvas window(fonts);
    ASSERT_TRUE(window.Frame(ui.engine));
    // The screen has not changed, so without this call the next Frame would return false.
    window.recorder.Invalidate();
    ASSERT_TRUE(window.Frame(ui.engine));
    EXPECT_EQ(window.recorder.LastDrawn().Width * window.recorder.LastDrawn().Height, Width * Height);
    // Without a clip (a GPU back buffer) any change is drawn whole.
    SoftwareCanvas canvas(Width, Height);
    SdlSurface surface(canvas.Renderer(), fonts);
    FrameRecorder recorder(surface);
    Draw::Painter painter(recorder);
    Draw::SceneRenderer scene;
    // The first pass is a first frame and would be whole in any case; the second, from 0.2 to 0.3,
    // is the one that shows a small change being drawn whole. The values must differ, or Finish
    // would have nothing to draw.
    for (float value : {0.2f, 0.3f}) {
        ui.sliderControl->SetValue(value);
        scene.Draw(painter, ui.engine);
        painter.EndFrame();
        ASSERT_TRUE(recorder.Finish());
        EXPECT_EQ(recorder.LastDrawn().Width * recorder.LastDrawn().Height, Width * Height);
    }
}

} // namespace
} // namespace Platform::Frontend
