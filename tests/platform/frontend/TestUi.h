/*
 * Gives the front end tests a common screen and the means to compare pixels with it. TestUi builds
 * the objects in its constructor and keeps references to those that tests change or read. Its
 * Pixel function turns a place on that screen into an output pixel, which PixelColor reads and
 * Near or ColorNear compare within a tolerance. Positions are canvas units of a 1080 by 1920
 * screen with y up, whereas pixels count from the top.
 */
#pragma once

#include "platform/engine/Engine.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/CanvasGroup.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Text.h"
#include "platform/frontend/PngWriter.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>

namespace Platform::Frontend::Testing {

using Runtime::Color;
using Runtime::Ref;
using Runtime::SceneObject;
using Runtime::Vector2;

// A small game screen built in code: a canvas with a start menu, a sound button, a slider and a
// countdown bar, laid out in canvas units with y up (the model's convention).
struct TestUi {
    // Each pair of these four colours differs by about 0.4 or more in at least one channel, so the
    // usual tolerances cannot confuse them.
    static constexpr Color StartColor{0.96f, 0.55f, 0.30f, 1.0f};
    static constexpr Color MenuColor{0.16f, 0.22f, 0.34f, 1.0f};
    static constexpr Color BarColor{0.30f, 0.80f, 0.55f, 1.0f};
    static constexpr Color SoundColor{0.35f, 0.55f, 0.95f, 1.0f};

    TestUi() {
        canvas = engine.CreateObject("Canvas");
        canvas->AddComponent<Runtime::RectTransform>();
        canvas->AddComponent<Runtime::Canvas>();
        // Fills the whole canvas, so its children's rectangles are canvas positions as well.
        game = Add("Game", canvas, {0, 0, 1080, 1920});
        bar = Add("CountdownBar", game, {90, 1700, 900, 60});
        bar->AddComponent<Runtime::Image>()->SetColor(BarColor);
        sound = Add("SoundButton", game, {140, 900, 360, 300});
        sound->AddComponent<Runtime::Image>()->SetColor(SoundColor);
        soundButton = sound->AddComponent<Runtime::Button>();
        slider = Add("SoundPitchSlider", game, {140, 500, 800, 80});
        slider->AddComponent<Runtime::Image>()->SetColor(Color(0.8f, 0.8f, 0.85f));
        auto handle = Add("Handle", slider, {0, 0, 80, 80});
        handle->AddComponent<Runtime::Image>()->SetColor(Color::White());
        auto* handleRect = dynamic_cast<Runtime::RectTransform*>(&handle->GetTransform());
        // Replaces the corner anchor set by Add with the middle of the slider's left edge, so the
        // handle's centre starts at canvas (140, 540).
        handleRect->SetAnchorMin({0, 0.5f});
        handleRect->SetAnchorMax({0, 0.5f});
        handleRect->SetAnchoredPosition({0, 0});
        auto control = slider->AddComponent<Runtime::Slider>();
        control->SetHandleRect(Ref<Runtime::RectTransform>(handleRect));
        sliderControl = control;
        // Added to the canvas after the game and overlapping it; tests that look at the sound
        // button hide the menu first.
        menu = Add("StartMenu", canvas, {90, 560, 900, 800});
        menu->AddComponent<Runtime::Image>()->SetColor(MenuColor);
        menuGroup = menu->AddComponent<Runtime::CanvasGroup>();
        start = Add("StartButton", menu, {150, 250, 600, 200});
        start->AddComponent<Runtime::Image>()->SetColor(StartColor);
        startButton = start->AddComponent<Runtime::Button>();
        auto label = Add("Label", start, {0, 0, 600, 200});
        startLabel = label->AddComponent<Runtime::Text>();
        startLabel->SetText("START");
        startLabel->SetFontSize(80);
        startLabel->SetAlignment(Runtime::TextAnchor::MiddleCenter);
        startLabel->SetColor(Color::White());
        // The listener holds this object's address, so a TestUi has to stay where it was built.
        startButton->OnClick.AddListener([this] { menu->SetActive(false); });
        // One frame has run before a test looks at the screen.
        engine.Step(1.0 / 60);
    }

    // An object with a rect transform placed at a rectangle of its parent (y up).
    Ref<SceneObject> Add(const std::string& name, const Ref<SceneObject>& parent, Runtime::Rect rect) {
        auto object = engine.CreateObject(name);
        auto transform = object->AddComponent<Runtime::RectTransform>();
        object->SetParent(parent);
        // Both anchors sit in the parent's lower left corner, so the size delta is the size itself
        // and the position is the centre: {90, 560, 900, 800} gives (540, 960). The central pivot
        // also makes rotation and scale work about the middle.
        transform->SetAnchorMin({0, 0});
        transform->SetAnchorMax({0, 0});
        transform->SetPivot({0.5f, 0.5f});
        transform->SetAnchoredPosition({rect.x + rect.width / 2, rect.y + rect.height / 2});
        transform->SetSizeDelta({rect.width, rect.height});
        return object;
    }

    // Canvas point (y up) of a rect's relative position (0..1 each way) -> output pixel (y down).
    static std::pair<int, int> Pixel(Runtime::Rect rect, float u, float v, int outputWidth) {
        // Holds only when the canvas fills the output without bars. At width 540 the scale is 0.5,
        // so canvas (312, 870) becomes pixel (156, 525). Values of u and v outside 0..1 are
        // allowed and give points beside the rectangle.
        const float scale = static_cast<float>(outputWidth) / 1080.0f;
        const float x = rect.x + u * rect.width;
        const float y = rect.y + v * rect.height;
        return {static_cast<int>(x * scale), static_cast<int>((1920.0f - y) * scale)};
    }

    // Declared first, so it is destroyed last, after the references to its objects.
    Runtime::Engine engine;
    Ref<SceneObject> canvas, game, bar, sound, slider, menu, start;
    Ref<Runtime::Button> startButton, soundButton;
    Ref<Runtime::Slider> sliderControl;
    Ref<Runtime::Text> startLabel;
    Ref<Runtime::CanvasGroup> menuGroup;
};

inline Color PixelColor(const RgbaImage& image, int x, int y) {
    // Red is in the highest byte and alpha in the lowest, which is dropped and replaced by 1. For
    // example 0xF58C4DFF gives about (0.96, 0.55, 0.30).
    const std::uint32_t p = image.At(x, y);
    return Color(static_cast<float>((p >> 24) & 0xFF) / 255.0f, static_cast<float>((p >> 16) & 0xFF) / 255.0f,
                 static_cast<float>((p >> 8) & 0xFF) / 255.0f, 1.0f);
}

// Compares each channel by itself and ignores alpha. The default tolerance lets 7 of 255 levels
// pass but not 8.
inline bool Near(Color a, Color b, float tolerance = 0.03f) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// Returns an assertion result instead of a bool so that a failed EXPECT_TRUE prints the pixel and
// both colours. A match carries no text.
inline ::testing::AssertionResult ColorNear(const RgbaImage& image, std::pair<int, int> at, Color expected,
                                            float tolerance = 0.03f) {
    const Color got = PixelColor(image, at.first, at.second);
    if (Near(got, expected, tolerance)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "pixel (" << at.first << ", " << at.second << ") is (" << got.r << ", " << got.g << ", "
           << got.b << "), expected (" << expected.r << ", " << expected.g << ", " << expected.b << ")";
}

} // namespace Platform::Frontend::Testing
