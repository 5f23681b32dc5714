/*
 * Draws rectangles, gradients, rounded shapes and text, given in canvas units, as triangles in
 * output pixels. A Quad rotates its local points onto the canvas, the frame's Viewport scales and
 * centres them in the output, and the Surface receives the vertices. Disc and text textures are
 * cached by pixel size, stamped with the frame number when used, and freed by EndFrame once idle.
 * BeginFrame must come before the frame's drawing and measuring, since both scale by the viewport
 * it sets.
 */
#include "platform/draw/Painter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace Platform::Draw {

using Runtime::Color;
using Runtime::Vector2;

Viewport Viewport::Fit(int outputWidth, int outputHeight) {
    Viewport view;
    view.OutputWidth = outputWidth;
    view.OutputHeight = outputHeight;
    // The smaller ratio makes the whole canvas fit, and the offsets split the rest evenly. An
    // output as wide as the canvas but 200 pixels taller gets scale 1 and OffsetY 100. The floor
    // keeps the scale above zero for an output of size zero, because other code divides by it.
    view.Scale = std::max(0.0001f, std::min(outputWidth / CanvasWidth, outputHeight / CanvasHeight));
    view.OffsetX = (outputWidth - CanvasWidth * view.Scale) * 0.5f;
    view.OffsetY = (outputHeight - CanvasHeight * view.Scale) * 0.5f;
    return view;
}

Vector2 Viewport::ToOutput(Vector2 canvas) const {
    return {OffsetX + canvas.x * Scale, OffsetY + canvas.y * Scale};
}

// The inverse of ToOutput, without clamping: with scale 1 and OffsetY 100, an output y of 40 gives
// -60, a point on the bar outside the canvas.
Vector2 Viewport::ToCanvas(Vector2 output) const {
    return {(output.x - OffsetX) / Scale, (output.y - OffsetY) / Scale};
}

// Turns an offset from the centre by Rotation degrees. With y growing downwards, positive angles
// turn counter-clockwise on screen: at 90 degrees the local point (10, 0) lands 10 units above the
// centre.
Vector2 Quad::Point(Vector2 local) const {
    const float radians = Rotation * std::numbers::pi_v<float> / 180.0f;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    return {Center.x + local.x * c + local.y * s, Center.y - local.x * s + local.y * c};
}

bool Quad::Contains(Vector2 canvas) const {
    const float radians = Rotation * std::numbers::pi_v<float> / 180.0f;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    const float dx = canvas.x - Center.x;
    const float dy = canvas.y - Center.y;
    // Inverse of Point's rotation.
    const float lx = dx * c - dy * s;
    const float ly = dx * s + dy * c;
    // In the quad's own axes a comparison with the half sizes is enough; points on the edge count
    // as inside.
    return std::abs(lx) <= Size.x * 0.5f && std::abs(ly) <= Size.y * 0.5f;
}

namespace {

std::uint8_t Byte(float channel) {
    // Clamping would let a NaN through, and rounding it has no defined result. Infinities give 0
    // here as well, not 255.
    if (!std::isfinite(channel)) {
        return 0;
    }
    return static_cast<std::uint8_t>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
}

Rgba8 ToRgba(Color color) {
    return Rgba8{Byte(color.r), Byte(color.g), Byte(color.b), Byte(color.a)};
}

// A smooth ramp from 0 at edge0 to 1 at edge1. The edges must differ, which Disc ensures by
// calling it only for a softness other than zero.
float SmoothStep(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// How many frames a cached texture may go unused. EndFrame sweeps on every 60th frame, so one last
// used in frame 10 survives the sweep at 120 and goes at 180.
constexpr std::uint64_t KeepFrames = 120;

// Upright shapes get whole-pixel edges: slices that meet on a pixel boundary leave no seam
// (neither a gap nor a column blended twice).
Vector2 Snap(Vector2 p, bool upright) {
    return upright ? Vector2{std::round(p.x), std::round(p.y)} : p;
}

} // namespace

Painter::Painter(Surface& surface) : surface(surface) {}

// The surface is held by reference and must outlive the painter, as the cached textures are given
// back here.
Painter::~Painter() {
    for (auto& [key, cached] : discs) {
        surface.FreeTexture(cached.Texture);
    }
    for (auto& [key, cached] : texts) {
        surface.FreeTexture(cached.Texture);
    }
}

// Clears the whole output to the opaque bar colour, then paints the canvas area over it, so the
// bars are what stays uncovered. The viewport is refitted first because Rect maps through it,
// which also picks up a changed output size.
void Painter::BeginFrame(Color background, Color bars) {
    const TextureSize output = surface.OutputSize();
    view = Viewport::Fit(output.Width, output.Height);
    Rgba8 barColor = ToRgba(bars);
    barColor.A = 255;
    surface.Clear(barColor);
    Rect(Quad{{CanvasWidth / 2, CanvasHeight / 2}, {CanvasWidth, CanvasHeight}, 0.0f}, background);
}

void Painter::EndFrame() {
    ++frame;
    if (frame % 60 != 0) {
        return;
    }
    auto evict = [this](auto& cache) {
        for (auto it = cache.begin(); it != cache.end();) {
            // Adding on the left avoids the unsigned wrap that frame - KeepFrames would have in
            // the first frames.
            if (it->second.LastUsed + KeepFrames < frame) {
                surface.FreeTexture(it->second.Texture);
                it = cache.erase(it);
            } else {
                ++it;
            }
        }
    };
    evict(discs);
    evict(texts);
}

// Finds or makes a white disc whose coverage sits in the alpha channel, so that vertex colours can
// tint it. Both arguments are in output pixels. The reference is good until EndFrame drops the
// entry.
Painter::Cached& Painter::Disc(int radius, int softness) {
    auto [entry, added] = discs.try_emplace({radius, softness});
    Cached& cached = entry->second;
    cached.LastUsed = frame;
    if (!added) {
        return cached;
    }
    // Odd size: the middle texel row and column are the disc's centre lines, which the edge and
    // middle slices stretch.
    const int outer = std::max(1, radius + softness);
    // Radius 2 with softness 1 gives outer 3 and size 7, with texel 3 in the middle.
    const int size = outer * 2 + 1;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float dx = static_cast<float>(x - outer);
            const float dy = static_cast<float>(y - outer);
            const float d = std::sqrt(dx * dx + dy * dy);
            // Both forms reach one half at the radius. A hard disc fades over one texel there; a
            // soft one falls from 1 at radius - softness to 0 at radius + softness.
            const float alpha = softness == 0
                                    ? std::clamp(radius - d + 0.5f, 0.0f, 1.0f)
                                    : 1.0f - SmoothStep(-float(softness), float(softness), d - radius);
            pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(size) +
                   static_cast<std::size_t>(x)] = (std::uint32_t{Byte(alpha)} << 24) | 0x00FFFFFFu;
        }
    }
    cached.Texture = surface.MakeTexture(size, size, pixels);
    cached.Width = size;
    cached.Height = size;
    return cached;
}

void Painter::Rect(const Quad& quad, Color color) {
    Gradient(quad, color, color);
}

void Painter::Gradient(const Quad& quad, Color top, Color bottom) {
    // One visible end is enough to need drawing, so both must be transparent to skip.
    if (top.a <= 0.0f && bottom.a <= 0.0f) {
        return;
    }
    const float hw = quad.Size.x * 0.5f;
    const float hh = quad.Size.y * 0.5f;
    // Corners run from the top left through the top right, so the first two take the top colour
    // and interpolation between vertices makes the gradient.
    const std::array<Vector2, 4> corners{quad.Point({-hw, -hh}), quad.Point({hw, -hh}), quad.Point({hw, hh}),
                                         quad.Point({-hw, hh})};
    std::array<Vertex, 4> vertices{};
    for (std::size_t i = 0; i < 4; ++i) {
        const Vector2 out = Snap(view.ToOutput(corners[i]), quad.Rotation == 0.0f);
        vertices[i].X = out.x;
        vertices[i].Y = out.y;
        vertices[i].Color = ToRgba(i < 2 ? top : bottom);
    }
    constexpr std::array<int, 6> indices{0, 1, 2, 0, 2, 3};
    surface.Triangles(0, vertices, indices);
}

void Painter::RoundedRect(const Quad& quad, Color color, float radius, float softness) {
    // Rejecting empty sizes here also keeps the upper bound of the radius clamp from falling below
    // its lower one.
    if (color.a <= 0.0f || quad.Size.x <= 0.0f || quad.Size.y <= 0.0f) {
        return;
    }
    // A 300 by 100 box asked for radius 80 gets 50, a full pill.
    radius = std::clamp(radius, 0.0f, std::min(quad.Size.x, quad.Size.y) * 0.5f);
    softness = std::max(softness, 0.0f);
    const int radiusPx = static_cast<int>(std::lround(radius * view.Scale));
    const int softPx = static_cast<int>(std::lround(softness * view.Scale));
    if (radiusPx == 0 && softPx == 0) {
        Rect(quad, color);
        return;
    }
    Cached& disc = Disc(radiusPx, softPx);
    // Without a disc texture the shape is still drawn, with square corners and no softness.
    if (disc.Texture == 0) {
        Rect(quad, color);
        return;
    }
    // Nine slices: corners from the disc's quarters, edges and middle from its centre line.
    const float corner = (radiusPx + softPx) / view.Scale;
    // The fade reaches outwards, so the drawn area grows by the softness on each side of the quad.
    const float soft = softPx / view.Scale;
    const float hw = quad.Size.x * 0.5f + soft;
    const float hh = quad.Size.y * 0.5f + soft;
    // Keeps opposite corners from overlapping when rounding to pixels made the radius slightly
    // larger than half a side.
    const float cornerX = std::min(corner, hw);
    const float cornerY = std::min(corner, hh);
    const std::array<float, 4> xs{-hw, -hw + cornerX, hw - cornerX, hw};
    const std::array<float, 4> ys{-hh, -hh + cornerY, hh - cornerY, hh};
    // For a disc 7 texels wide this gives 3/7 and 4/7, the two edges of the middle texel, so the
    // inner slices stretch that texel alone.
    const float inner = static_cast<float>(disc.Width / 2) / static_cast<float>(disc.Width);
    const std::array<float, 4> uv{0.0f, inner, 1.0f - inner, 1.0f};
    const Rgba8 rgba = ToRgba(color);
    std::array<Vertex, 16> vertices{};
    for (std::size_t row = 0; row < 4; ++row) {
        for (std::size_t col = 0; col < 4; ++col) {
            const Vector2 out = Snap(view.ToOutput(quad.Point({xs[col], ys[row]})), quad.Rotation == 0.0f);
            vertices[row * 4 + col] = Vertex{out.x, out.y, rgba, uv[col], uv[row]};
        }
    }
    std::array<int, 54> indices{};
    std::size_t n = 0;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const int a = row * 4 + col;
            // Rows hold four vertices, so a + 4 lies below a and a + 5 diagonally across. Nine
            // cells of two triangles fill the 54 indices.
            for (int index : {a, a + 1, a + 5, a, a + 5, a + 4}) {
                indices[n++] = index;
            }
        }
    }
    surface.Triangles(disc.Texture, vertices, indices);
}

Painter::Cached* Painter::TextTexture(std::string_view text, int pixelSize, bool bold, bool italic,
                                      int wrapWidth, TextAlign align) {
    auto key =
        std::make_tuple(std::string(text), pixelSize, bold, italic, wrapWidth, static_cast<int>(align));
    auto [entry, added] = texts.try_emplace(std::move(key));
    Cached& cached = entry->second;
    cached.LastUsed = frame;
    if (!added) {
        // Failures are cached too: a text whose texture came back as 0 gives null again without
        // another attempt while it keeps being asked for.
        return cached.Texture != 0 ? &cached : nullptr;
    }
    const TextImage image = surface.MakeText(text, pixelSize, bold, italic, wrapWidth, align);
    cached.Texture = image.Texture;
    cached.Width = image.Width;
    cached.Height = image.Height;
    return cached.Texture != 0 ? &cached : nullptr;
}

Vector2 Painter::MeasureText(std::string_view text, float size, bool bold, float wrapWidth, TextAlign align,
                             bool italic) {
    // Written as a negation so that a NaN size is rejected as well.
    if (text.empty() || !(size > 0.0f)) {
        return {};
    }
    const int pixelSize = std::max(4, static_cast<int>(std::lround(size * view.Scale)));
    if (wrapWidth > 0.0f) {
        // Wrapped text is measured by making its texture, which a Text call with the same settings
        // then reuses. The width is truncated just as in Text, so lines break alike.
        const int wrapPx = std::max(1, static_cast<int>(wrapWidth * view.Scale));
        const Cached* cached = TextTexture(text, pixelSize, bold, italic, wrapPx, align);
        return cached != nullptr ? Vector2{cached->Width / view.Scale, cached->Height / view.Scale}
                                 : Vector2{};
    }
    const TextureSize line = surface.MeasureText(text, pixelSize, bold, italic);
    return {line.Width / view.Scale, line.Height / view.Scale};
}

Vector2 Painter::Text(const Quad& box, std::string_view text, float size, bool bold, Color color,
                      TextAlign align, bool wrap, bool italic) {
    if (text.empty() || color.a <= 0.0f || !(size > 0.0f)) {
        return {};
    }
    // Glyphs are rasterised at the canvas size only; a transform's scale stretches the texture,
    // so an animated scale does not open a font per frame.
    const int pixelSize = std::max(4, static_cast<int>(std::lround(size * view.Scale)));
    // A width of 0 stands for no wrapping.
    const int wrapWidth = wrap ? std::max(1, static_cast<int>(box.Size.x * view.Scale)) : 0;
    Cached* cached = TextTexture(text, pixelSize, bold, italic, wrapWidth, align);
    if (cached == nullptr) {
        return {};
    }
    const float w = cached->Width / view.Scale;
    const float h = cached->Height / view.Scale;
    // Left and right alignment hold to the box's edges, while centred text wider than the box
    // overhangs both sides equally. Vertically the text is centred in each case.
    float left = -box.Size.x * 0.5f;
    if (align == TextAlign::Center) {
        left = -w * 0.5f;
    } else if (align == TextAlign::Right) {
        left = box.Size.x * 0.5f - w;
    }
    const float top = -h * 0.5f;
    std::array<Vector2, 4> corners{box.Point({left, top}), box.Point({left + w, top}),
                                   box.Point({left + w, top + h}), box.Point({left, top + h})};
    std::array<Vector2, 4> out{};
    for (std::size_t i = 0; i < 4; ++i) {
        out[i] = view.ToOutput(corners[i]);
    }
    if (box.Rotation == 0.0f) {
        // Whole pixels keep unrotated text sharp.
        const float dx = std::round(out[0].x) - out[0].x;
        const float dy = std::round(out[0].y) - out[0].y;
        // All corners move by the first one's offset, so the texture keeps its exact pixel size;
        // rounding each corner separately could stretch it.
        for (auto& p : out) {
            p.x += dx;
            p.y += dy;
        }
    }
    const Rgba8 rgba = ToRgba(color);
    constexpr std::array<Vector2, 4> uv{Vector2{0, 0}, Vector2{1, 0}, Vector2{1, 1}, Vector2{0, 1}};
    std::array<Vertex, 4> vertices{};
    for (std::size_t i = 0; i < 4; ++i) {
        vertices[i] = Vertex{out[i].x, out[i].y, rgba, uv[i].x, uv[i].y};
    }
    constexpr std::array<int, 6> indices{0, 1, 2, 0, 2, 3};
    surface.Triangles(cached->Texture, vertices, indices);
    return {w, h};
}

} // namespace Platform::Draw
