#pragma once

#include "platform/draw/Surface.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace Platform::Browser {

// The drawing surface of the page's canvas: triangles through WebGL, text set by a 2D canvas in
// the page's DejaVu Sans faces (js/surface.js). Output size is the canvas' backing size in device
// pixels. Calls are gathered and sent by Flush: the frame's vertices and indices go to WebGL in one
// upload, and calls in a row on the same texture are one draw.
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

    // Draws what was gathered since the last Flush.
    void Flush();

private:
    // A clear (Texture ClearCommand, its colour packed in First) or a draw of Count indices from First.
    struct Command {
        std::int32_t Texture = 0;
        std::int32_t First = 0;
        std::int32_t Count = 0;
    };
    static_assert(sizeof(Command) == 12, "js/surface.js reads commands as three 32-bit ints");
    static constexpr std::int32_t ClearCommand = -1;

    // Single lines are measured every frame: asked of the 2D canvas once (setting its font costs).
    std::unordered_map<std::string, Draw::TextureSize> measured;

    std::vector<Draw::Vertex> vertices;
    std::vector<std::uint16_t> indices; // 16-bit: what every WebGL takes without an extension
    std::vector<Command> commands;
};

} // namespace Platform::Browser
