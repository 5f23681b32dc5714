#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace Platform::Draw {

enum class TextAlign { Left, Center, Right };

// 8-bit straight-alpha colour as the output takes it.
struct Rgba8 {
    std::uint8_t R = 0;
    std::uint8_t G = 0;
    std::uint8_t B = 0;
    std::uint8_t A = 255;
};

// A corner of a triangle in output pixels, with its colour and texture coordinate (0..1).
struct Vertex {
    float X = 0.0f;
    float Y = 0.0f;
    Rgba8 Color;
    float U = 0.0f;
    float V = 0.0f;
};

// 0 is no texture: the triangles take their vertex colours only.
using TextureId = std::uint32_t;

struct TextureSize {
    int Width = 0;
    int Height = 0;
};

struct TextImage {
    TextureId Texture = 0; // 0 when the text could not be drawn
    int Width = 0;
    int Height = 0;
};

// What the painter needs from an output: coloured and textured triangles blended over what is
// there (source alpha over), textures from pixels, and white text rasterised into a texture.
// Implemented over SDL on the desktop and over WebGL and a 2D canvas in the browser.
class Surface {
public:
    virtual ~Surface() = default;

    virtual TextureSize OutputSize() const = 0;
    // Fills the whole output with an opaque colour (no blending).
    virtual void Clear(Rgba8 color) = 0;
    // `argb`: width x height pixels, 0xAARRGGBB with straight alpha, row by row. Answers 0 on failure.
    virtual TextureId MakeTexture(int width, int height, std::span<const std::uint32_t> argb) = 0;
    virtual void FreeTexture(TextureId texture) = 0;
    // Triangles by index triples; the texture's colour is multiplied by the vertex colour.
    virtual void Triangles(TextureId texture, std::span<const Vertex> vertices,
                           std::span<const int> indices) = 0;
    // White glyphs on transparent, one line, or wrapped to `wrapWidth` pixels (> 0) with `align`.
    virtual TextImage MakeText(std::string_view text, int pixelSize, bool bold, bool italic, int wrapWidth,
                               TextAlign align) = 0;
    // The pixel size of the text on one line.
    virtual TextureSize MeasureText(std::string_view text, int pixelSize, bool bold, bool italic) = 0;
};

} // namespace Platform::Draw
