#pragma once

#include "platform/draw/Surface.h"
#include "platform/engine/Color.h"
#include "platform/engine/Vector2.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>

namespace Platform::Draw {

// The phone-portrait reference canvas everything is laid out on.
inline constexpr float CanvasWidth = 1080.0f;
inline constexpr float CanvasHeight = 1920.0f;

// Where the canvas sits in the output: scaled to fit, centred, bars on the other axis.
struct Viewport {
    int OutputWidth = 0;
    int OutputHeight = 0;
    float Scale = 1.0f;
    float OffsetX = 0.0f;
    float OffsetY = 0.0f;

    static Viewport Fit(int outputWidth, int outputHeight);
    // Canvas coordinates: x right, y down, origin at the canvas' top-left corner.
    Runtime::Vector2 ToOutput(Runtime::Vector2 canvas) const;
    Runtime::Vector2 ToCanvas(Runtime::Vector2 output) const;
};

// A rectangle on the canvas: centre, size, and a rotation in degrees, counter-clockwise on screen.
struct Quad {
    Runtime::Vector2 Center;
    Runtime::Vector2 Size;
    float Rotation = 0.0f;

    // Corner of the quad at a local offset from its centre (unrotated canvas units).
    Runtime::Vector2 Point(Runtime::Vector2 local) const;
    bool Contains(Runtime::Vector2 canvas) const;
};

// Draws the UI primitives on any surface (window, software picture, browser canvas): anti-aliased
// rounded rectangles and soft shadows (nine-slice geometry over a cached disc texture, so rotation
// and scale cost nothing extra) and text (textures cached per string and size).
class Painter {
public:
    explicit Painter(Surface& surface);
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;
    ~Painter();

    // Clears the output: canvas area in `background`, letterbox bars in `bars`.
    void BeginFrame(Runtime::Color background, Runtime::Color bars);
    // Drops cached textures unused for a while.
    void EndFrame();
    const Viewport& View() const { return view; }

    // `radius` and `softness` in canvas units; softness 0 gives a crisp anti-aliased edge,
    // larger values a blurred shape (shadows, glows).
    void RoundedRect(const Quad& quad, Runtime::Color color, float radius, float softness = 0.0f);
    // Straight-cornered quad (rotation allowed).
    void Rect(const Quad& quad, Runtime::Color color);
    // Vertical two-colour gradient over the quad (top colour to bottom colour).
    void Gradient(const Quad& quad, Runtime::Color top, Runtime::Color bottom);
    // Text inside `box`: single line centred vertically, or wrapped to the box width when `wrap`.
    // `size` is the glyph height in canvas units. Answers the drawn size in canvas units.
    Runtime::Vector2 Text(const Quad& box, std::string_view text, float size, bool bold, Runtime::Color color,
                          TextAlign align = TextAlign::Center, bool wrap = false, bool italic = false);
    // Size the text would take, in canvas units (on one line, or wrapped to `wrapWidth` when > 0).
    Runtime::Vector2 MeasureText(std::string_view text, float size, bool bold, float wrapWidth = 0.0f,
                                 TextAlign align = TextAlign::Center, bool italic = false);

    std::size_t CachedTextures() const { return discs.size() + texts.size(); }

private:
    struct Cached {
        TextureId Texture = 0;
        int Width = 0;
        int Height = 0;
        std::uint64_t LastUsed = 0;
    };

    Cached& Disc(int radius, int softness);
    Cached* TextTexture(std::string_view text, int pixelSize, bool bold, bool italic, int wrapWidth,
                        TextAlign align);

    Surface& surface;
    Viewport view;
    std::uint64_t frame = 0;
    std::map<std::pair<int, int>, Cached> discs;
    std::map<std::tuple<std::string, int, bool, bool, int, int>, Cached> texts;
};

} // namespace Platform::Draw
