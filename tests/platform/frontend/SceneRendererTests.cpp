/*
 * Checks what the scene renderer and the overlay layer paint, by drawing the small TestUi screen
 * into memory and reading single pixels back. The fixture's tests change the model or pass in
 * overlays, call Draw for a fresh picture and compare chosen points with the colours set in
 * TestUi. Draw does not step the engine, so a change to the model has to show in the next picture
 * by itself. The overlay layer outlives each picture, and its button queries come after the Draw
 * that handed it the overlays. The last test needs no screen and looks only at the error for
 * missing fonts.
 */
#include "TestUi.h"
#include "platform/draw/OverlayLayer.h"
#include "platform/draw/SceneRenderer.h"
#include "platform/frontend/SdlSurface.h"
#include "platform/frontend/SoftwareCanvas.h"

#include <gtest/gtest.h>

namespace Platform::Frontend {
namespace {

using namespace Draw;
using namespace Testing;
using Runtime::Rect;

constexpr int Width = 540; // half the reference canvas: 0.5 output pixels per canvas unit
constexpr int Height = 960;

class Drawing : public ::testing::Test {
protected:
    // Builds the canvas, surface, painter and renderer anew for each picture, so only the fonts,
    // the model and the overlay layer carry over from one call to the next. Overlays are painted
    // after the scene and therefore cover it.
    RgbaImage Draw(const std::vector<Overlay>& shown = {}, int width = Width, int height = Height) {
        SoftwareCanvas canvas(width, height);
        SdlSurface surface(canvas.Renderer(), fonts);
        Painter painter(surface);
        SceneRenderer renderer;
        renderer.Draw(painter, ui.engine);
        overlays.Draw(painter, shown);
        painter.EndFrame();
        return canvas.Capture();
    }

    // Pixels in a canvas rectangle that are far from a colour.
    static int PixelsUnlike(const RgbaImage& image, Rect rect, Color color) {
        // Counts samples, not distinct pixels: about 48 rows of 95 points, starting 5 % in from
        // the left and bottom edges. On a small rectangle neighbouring samples can hit the same
        // pixel twice, so results are only comparable between calls with the same rectangle and
        // image size.
        int count = 0;
        for (float v = 0.05f; v < 1.0f; v += 0.02f) {
            for (float u = 0.05f; u < 1.0f; u += 0.01f) {
                const auto [x, y] = TestUi::Pixel(rect, u, v, image.Width);
                count += Near(PixelColor(image, x, y), color, 0.15f) ? 0 : 1;
            }
        }
        return count;
    }

    // Each Draw hands these fonts to a new surface, so they have to outlive it.
    FontSet fonts;
    TestUi ui;
    OverlayLayer overlays;
};

const Rect StartRect{240, 810, 600, 200}; // StartMenu at (90, 560) + StartButton at (150, 250)

TEST_F(Drawing, TheStartButtonCarriesItsColourAndItsLabel) {
    const auto image = Draw();
    // Lower left part of the button: plain body colour (no sheen, no label).
    EXPECT_TRUE(ColorNear(image, TestUi::Pixel(StartRect, 0.12f, 0.3f, Width), TestUi::StartColor));
    // The mirror image of the point before, right of the label. At half scale the first point is
    // canvas (312, 870), which is pixel (156, 525).
    EXPECT_TRUE(ColorNear(image, TestUi::Pixel(StartRect, 0.88f, 0.3f, Width), TestUi::StartColor));
    // The label puts white glyphs in the middle of the button, and only there.
    const Rect labelArea{StartRect.x + 150, StartRect.y + 60, 300, 80};
    // The label area is centred on the button at canvas (540, 910), so centred text has to fall
    // inside it.
    const int withLabel = PixelsUnlike(image, labelArea, TestUi::StartColor);
    EXPECT_GT(withLabel, 150);
    // Emptying the text shows that the unlike pixels came from the glyphs and not from shading of
    // the button body.
    ui.startLabel->SetText("");
    const int withoutLabel = PixelsUnlike(Draw(), labelArea, TestUi::StartColor);
    EXPECT_LT(withoutLabel, withLabel / 4);
    // Outside the button: the menu panel.
    EXPECT_TRUE(
        ColorNear(image, TestUi::Pixel(Rect{90, 560, 900, 800}, 0.05f, 0.5f, Width), TestUi::MenuColor));
}

TEST_F(Drawing, ColoursAndAlphaFollowTheModelEveryFrame) {
    const auto at = TestUi::Pixel(StartRect, 0.12f, 0.3f, Width);
    ui.start->GetComponent<Runtime::Image>()->SetColor(Color(0.2f, 0.4f, 0.9f));
    EXPECT_TRUE(ColorNear(Draw(), at, Color(0.2f, 0.4f, 0.9f)));
    // Half the menu's group alpha: the panel and the button each blend at half strength.
    ui.menuGroup->SetAlpha(0.0f);
    // With the group invisible this reads what lies behind the menu, the base that the expected
    // blend starts from.
    const Color below = PixelColor(Draw(), at.first, at.second);
    ui.menuGroup->SetAlpha(0.5f);
    const Color half = PixelColor(Draw(), at.first, at.second);
    // The order follows the painting: first the panel over the background, then the button over
    // that result. One blend of the whole group at half strength would let no panel colour through
    // the button and give another value.
    const Color expected =
        Color::Lerp(Color::Lerp(below, TestUi::MenuColor, 0.5f), Color(0.2f, 0.4f, 0.9f), 0.5f);
    EXPECT_TRUE(Near(half, expected, 0.06f)) << half.r << " " << half.g << " " << half.b << " vs "
                                             << expected.r << " " << expected.g << " " << expected.b;
    // An inactive menu has to leave the same pixel as one with alpha 0.
    ui.menu->SetActive(false);
    EXPECT_TRUE(Near(PixelColor(Draw(), at.first, at.second), below, 0.01f));
}

TEST_F(Drawing, TheCountdownBarShowsItsFillFromTheLeft) {
    ui.menu->SetActive(false);
    const Rect barRect{90, 1700, 900, 60};
    auto bar = ui.bar->GetComponent<Runtime::Image>();
    for (float fill : {1.0f, 0.5f, 0.25f, 0.0f}) {
        SCOPED_TRACE(fill);
        bar->SetFillAmount(fill);
        const auto image = Draw();
        // No sample equals a fill amount, so each point lies clearly on one side of the fill's
        // end. At 0.25 the points 0.1 and 0.2 are coloured and the other four are not; at 0 none
        // is.
        for (float u : {0.1f, 0.2f, 0.3f, 0.45f, 0.6f, 0.9f}) {
            const bool filled = u < fill;
            EXPECT_EQ(ColorNear(image, TestUi::Pixel(barRect, u, 0.5f, Width), TestUi::BarColor), filled)
                << u;
        }
    }
}

TEST_F(Drawing, APressedButtonSinksAndDarkens) {
    // The menu covers canvas y 560 to 1360 and so hides the sound button, which spans 900 to 1200.
    ui.menu->SetActive(false);
    const Rect soundRect{140, 900, 360, 300};
    // 0.98 of 300 is 294, so the point is 6 canvas units below the top edge and a small downward
    // shift uncovers it.
    const auto at = TestUi::Pixel(soundRect, 0.5f, 0.98f, Width); // just inside the top edge
    EXPECT_TRUE(ColorNear(Draw(), at, TestUi::SoundColor, 0.12f));
    // The press is not released, so the next picture shows the button held down.
    ui.soundButton->Press();
    const auto pressed = Draw();
    EXPECT_FALSE(ColorNear(pressed, at, TestUi::SoundColor, 0.12f)) << "the top edge moved down";
    const Color body = PixelColor(pressed, TestUi::Pixel(soundRect, 0.2f, 0.3f, Width).first,
                                  TestUi::Pixel(soundRect, 0.2f, 0.3f, Width).second);
    // The channels of the plain colour add up to 1.85, so the pressed body has to stay below 1.75.
    // This point is away from the edges, where the shift alone would not change the colour.
    EXPECT_LT(body.r + body.g + body.b,
              TestUi::SoundColor.r + TestUi::SoundColor.g + TestUi::SoundColor.b - 0.1f);
}

TEST_F(Drawing, AButtonSwitchedOnWearsARingAndAStopMark) {
    ui.menu->SetActive(false);
    const Rect soundRect{140, 900, 360, 300};
    // Six canvas units above the top edge, at y 1206: outside the button's own rectangle, where
    // only the ring can paint white.
    const auto justOutside = TestUi::Pixel(soundRect, 0.5f, 1.0f + 6.0f / 300.0f, Width); // above its top
    // 34 canvas units in from the right and top edges, at (466, 1166).
    const auto corner = TestUi::Pixel(soundRect, 1.0f - 34.0f / 360.0f, 1.0f - 34.0f / 300.0f, Width);
    const auto off = Draw();
    EXPECT_FALSE(ColorNear(off, justOutside, Color::White(), 0.1f));
    ui.soundButton->SetOn(true);
    const auto on = Draw();
    EXPECT_TRUE(ColorNear(on, justOutside, Color::White(), 0.1f));
    EXPECT_FALSE(ColorNear(on, corner, TestUi::SoundColor, 0.12f)) << "the stop mark";
    // The same corner shows the plain colour while the button is off, so the difference comes from
    // the switch.
    EXPECT_TRUE(ColorNear(off, corner, TestUi::SoundColor, 0.12f));
}

// A label that nearly fills its button keeps a margin from the edges: it is set a little smaller.
TEST_F(Drawing, ALabelKeepsAMarginFromItsButtonsEdges) {
    for (int size : {104, 110, 116}) {
        ui.startLabel->SetText("WHISTLE");
        ui.startLabel->SetFontSize(size);
        const auto image = Draw();
        // The outermost glyph pixels (white) across the middle of the button.
        float left = 1.0f;
        // The two limits start crossed over, so if no white pixel is found left stays above right
        // and the assertion below fails before the margins are judged.
        float right = 0.0f;
        for (float v = 0.35f; v < 0.65f; v += 0.01f) {
            // A step of 0.002 is 1.2 canvas units or 0.6 pixels, fine enough that no pixel column
            // is skipped.
            for (float u = 0.0f; u <= 1.0f; u += 0.002f) {
                const auto [x, y] = TestUi::Pixel(StartRect, u, v, Width);
                if (Near(PixelColor(image, x, y), Color::White(), 0.3f)) {
                    left = std::min(left, u);
                    right = std::max(right, u);
                }
            }
        }
        ASSERT_LT(left, right) << size << ": the label is drawn";
        // Turns the relative position back into canvas units: 24 of 600 means the first glyph
        // pixel may not lie left of 0.04.
        EXPECT_GE(left * StartRect.width, 24.0f) << size;
        EXPECT_GE((1.0f - right) * StartRect.width, 24.0f) << size;
    }
}

TEST_F(Drawing, RotationAndScaleOfTransformsAreDrawn) {
    ui.menu->SetActive(false);
    const Rect barRect{90, 1700, 900, 60};
    // The relative height is -4.5, which gives canvas y 1700 - 270 = 1430, far outside the level
    // bar.
    const auto aside = TestUi::Pixel(barRect, 0.5f, 0.5f - 300.0f / 60.0f, Width); // 300 below the centre
    EXPECT_FALSE(ColorNear(Draw(), aside, TestUi::BarColor));
    ui.bar->GetTransform().SetLocalEulerAngles({0, 0, 90});
    // Turned about its centre at y 1730, the 900 long bar reaches 450 units up and down, from 1280
    // to 2180, and so covers the point at 1430.
    EXPECT_TRUE(ColorNear(Draw(), aside, TestUi::BarColor));
    ui.bar->GetTransform().SetLocalEulerAngles({0, 0, 0});
    // Half the width about the centre leaves the bar between x 315 and 765. The point at 0.1 is x
    // 180 and becomes bare, while the centre stays covered.
    ui.bar->GetTransform().SetLocalScale({0.5f, 1, 1});
    const auto image = Draw();
    EXPECT_TRUE(ColorNear(image, TestUi::Pixel(barRect, 0.5f, 0.5f, Width), TestUi::BarColor));
    EXPECT_FALSE(ColorNear(image, TestUi::Pixel(barRect, 0.1f, 0.5f, Width), TestUi::BarColor));
}

TEST_F(Drawing, ADialogCoversTheScreen) {
    const auto before = Draw();
    Overlay dialog{
        Overlay::Kind::Dialog, "Enjoying Zimble?", "Rate us!", {{"Rate", {}}, {"Later", {}}, {"Never", {}}}};
    const auto after = Draw({dialog});
    // Everywhere outside the card the game is dimmed.
    for (auto [x, y] : {std::pair{10, 10}, std::pair{270, 60}, std::pair{530, 950}, std::pair{20, 700}}) {
        const Color a = PixelColor(before, x, y);
        const Color b = PixelColor(after, x, y);
        // The brightness may be at most 60 % of what it was; the added 0.01 leaves room for
        // rounding where the game is already dark.
        EXPECT_LT(b.r + b.g + b.b, 0.6f * (a.r + a.g + a.b) + 0.01f) << x << "," << y;
    }
    EXPECT_TRUE(overlays.IsModal());
    ASSERT_TRUE(overlays.FindButton("Later"));
    const auto later = *overlays.FindButton("Later");
    EXPECT_TRUE(overlays.ButtonAt(later.Center));
    EXPECT_EQ(overlays.ButtonAt(later.Center)->Label, "Later");
    // A dimmed point off the buttons yields no button, although the dialog as a whole is modal.
    EXPECT_FALSE(overlays.ButtonAt({20, 20}));
}

TEST_F(Drawing, ABannerIsAStripAtItsEdgeThatLeavesTheGameUsable) {
    int taps = 0;
    const Color accent{0.9f, 0.3f, 0.5f};
    for (bool top : {false, true}) {
        SCOPED_TRACE(top);
        Overlay banner{Overlay::Kind::Banner, "", "", {{"banner", [&] { ++taps; }}}, accent, top};
        const auto image = Draw({banner});
        const int stripY = top ? 5 : Height - 5; // inside the strip
        const int gameY = top ? Height - 5 : 5;  // the opposite edge
        EXPECT_TRUE(ColorNear(image, {Width - 20, stripY}, accent, 0.25f));
        EXPECT_FALSE(ColorNear(image, {Width - 20, gameY}, accent, 0.25f));
        EXPECT_FALSE(overlays.IsModal());
        // Overlay points have y running down, unlike the model's rectangles: 40 is near the top
        // and CanvasHeight - 40 near the bottom.
        const float canvasY = top ? 40.0f : CanvasHeight - 40.0f;
        overlays.ButtonAt({500, canvasY})->OnClick();
        // The middle of the canvas belongs to no banner button, so a tap there is left to the
        // game.
        EXPECT_FALSE(overlays.ButtonAt({500, CanvasHeight / 2}));
    }
    // One tap for each edge, both through the callback given with the banner.
    EXPECT_EQ(taps, 2);
}

TEST_F(Drawing, TheCanvasIsLetterboxedInAnyWindowShape) {
    const auto wide = Draw({}, 800, 800); // 450 wide canvas in the middle, bars left and right
    EXPECT_TRUE(ColorNear(wide, {20, 400}, SceneRenderer::Letterbox, 0.01f));
    EXPECT_TRUE(ColorNear(wide, {780, 400}, SceneRenderer::Letterbox, 0.01f));
    // The height limits the scale here: 1080 * 800 / 1920 = 450 pixels of width, leaving (800 -
    // 450) / 2 = 175 on each side. TestUi::Pixel knows no such offset, so the point is worked out
    // by hand.
    const float scale = 800.0f / 1920.0f;
    const int x = static_cast<int>(175 + (StartRect.x + 0.12f * StartRect.width) * scale);
    const int y = static_cast<int>((1920 - (StartRect.y + 0.3f * StartRect.height)) * scale);
    EXPECT_TRUE(ColorNear(wide, {x, y}, TestUi::StartColor));
    // Now the width limits the scale, and about 144 pixels remain above and below the canvas.
    const auto tall = Draw({}, 400, 1000); // 711 high canvas, bars above and below
    EXPECT_TRUE(ColorNear(tall, {200, 20}, SceneRenderer::Letterbox, 0.01f));
    EXPECT_TRUE(ColorNear(tall, {200, 980}, SceneRenderer::Letterbox, 0.01f));
}

TEST_F(Drawing, AuthoredFontStylesAreDrawn) {
    ui.menu->SetActive(false);
    auto note = ui.Add("Note", ui.canvas, {100, 200, 880, 120})->AddComponent<Runtime::Text>();
    note->SetText("Sound pitch");
    note->SetFontSize(48);
    note->SetAlignment(Runtime::TextAnchor::MiddleCenter);
    note->SetColor(Color::White());
    // Each call renders again, so it measures the style set at that moment. The note lies below
    // the slider, with only the background behind it.
    auto ink = [&] {
        return PixelsUnlike(Draw(), Rect{100, 200, 880, 120}, SceneRenderer::BackgroundBottom);
    };
    auto pixels = [&] { return Draw().Pixels; };
    const int normal = ink();
    const auto normalPixels = pixels();
    note->SetStyle(Runtime::FontStyle::Bold);
    EXPECT_GT(ink(), normal + normal / 5) << "bold strokes are heavier";
    note->SetStyle(Runtime::FontStyle::Italic);
    EXPECT_NE(pixels(), normalPixels);
    // Slanting moves the strokes but hardly changes their amount: with 200 samples for the normal
    // style, italic may give 160 to 240 while bold needs more than 240.
    EXPECT_NEAR(ink(), normal, normal / 5);
}

TEST_F(Drawing, TheSameFrameGivesTheSamePixels) {
    // The two pictures share fonts and overlay layer but no canvas or renderer, so nothing left
    // over from the first may alter the second.
    EXPECT_EQ(Draw().Pixels, Draw().Pixels);
}

TEST(Fonts, AMissingFontIsAClearError) {
    try {
        FontSet fonts({"/nonexistent/zimble-fonts"});
        // Without this line the test would pass when nothing is thrown.
        FAIL() << "no error";
    } catch (const FontError& error) {
        const std::string message = error.what();
        // The message has to name the missing file, the folder that was searched and the package
        // to install.
        EXPECT_NE(message.find("DejaVuSans.ttf"), std::string::npos) << message;
        EXPECT_NE(message.find("/nonexistent/zimble-fonts"), std::string::npos) << message;
        EXPECT_NE(message.find("fonts-dejavu-core"), std::string::npos) << message;
    }
}

} // namespace
} // namespace Platform::Frontend
