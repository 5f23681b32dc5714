#pragma once

#include "platform/draw/Surface.h"

namespace Platform::Browser {

// The drawing surface of the page's canvas: triangles through WebGL, text set by a 2D canvas in
// the page's DejaVu Sans faces (js/surface.js). Output size is the canvas' backing size in device
// pixels.
class WebGlSurface final : public Draw::Surface {
public:
    // Throws std::runtime_error when the page cannot give a WebGL context.
    WebGlSurface();
    WebGlSurface(const WebGlSurface&) = delete;
    WebGlSurface& operator=(const WebGlSurface&) = delete;

    Draw::TextureSize OutputSize() const override;
    void Clear(Draw::Rgba8 color) override;
    Draw::TextureId MakeTexture(int width, int height, std::span<const std::uint32_t> argb) override;
    void FreeTexture(Draw::TextureId texture) override;
    void Triangles(Draw::TextureId texture, std::span<const Draw::Vertex> vertices,
                   std::span<const int> indices) override;
    Draw::TextImage MakeText(std::string_view text, int pixelSize, bool bold, bool italic, int wrapWidth,
                             Draw::TextAlign align) override;
    Draw::TextureSize MeasureText(std::string_view text, int pixelSize, bool bold, bool italic) override;
};

} // namespace Platform::Browser
