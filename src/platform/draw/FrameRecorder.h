#pragma once

#include "platform/draw/Surface.h"

#include <functional>
#include <optional>
#include <vector>

namespace Platform::Draw {

// An output rectangle in pixels.
struct PixelRect {
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
};

// Stands between the painter and the real surface: a frame's drawing is recorded, compared with
// the last frame shown, and passed on only when it differs, so a still screen costs no
// rasterising and no present. Textures and text are made on the real surface at once (their ids
// never repeat, so equal commands mean equal pixels).
//
// On a target that keeps its pixels from frame to frame, a frame that differs in a few places is
// drawn only there: the calls that touch the changed area are replayed under a clip.
class FrameRecorder final : public Surface {
public:
    // Limits drawing to the rectangle, or lifts the limit (nullptr).
    using Clip = std::function<void(const PixelRect*)>;

    // `clip`: set when the target keeps its pixels between frames (a software window, a picture);
    // empty: every changed frame is drawn whole.
    explicit FrameRecorder(Surface& target, Clip clip = {}) : target(target), clip(std::move(clip)) {}

    // Ends the frame: draws it on the target when it differs from the last one drawn (or `force`),
    // and answers whether it did.
    bool Finish(bool force = false);
    // The area the last Finish drew (the whole output, or the changed part of it).
    PixelRect LastDrawn() const { return lastDrawn; }
    // The next frame is drawn whatever it holds (the window was exposed or resized).
    void Invalidate() { shownValid = false; }

    TextureSize OutputSize() const override { return target.OutputSize(); }
    void Clear(Rgba8 color) override;
    TextureId MakeTexture(int width, int height, std::span<const std::uint32_t> argb) override {
        return target.MakeTexture(width, height, argb);
    }
    void FreeTexture(TextureId texture) override { target.FreeTexture(texture); }
    void Triangles(TextureId texture, std::span<const Vertex> vertices,
                   std::span<const int> indices) override;
    TextImage MakeText(std::string_view text, int pixelSize, bool bold, bool italic, int wrapWidth,
                       TextAlign align) override {
        return target.MakeText(text, pixelSize, bold, italic, wrapWidth, align);
    }
    TextureSize MeasureText(std::string_view text, int pixelSize, bool bold, bool italic) override {
        return target.MeasureText(text, pixelSize, bold, italic);
    }

private:
    // One call: a clear (Texture and counts 0, colour in ClearColor) or a batch of triangles.
    struct Command {
        bool IsClear = false;
        Rgba8 ClearColor;
        TextureId Texture = 0;
        std::size_t FirstVertex = 0;
        std::size_t VertexCount = 0;
        std::size_t FirstIndex = 0;
        std::size_t IndexCount = 0;
        // Pixels the call may touch (clears: everything).
        float Left = 0.0f;
        float Top = 0.0f;
        float Right = 0.0f;
        float Bottom = 0.0f;
    };
    struct Frame {
        std::vector<Command> Commands;
        std::vector<Vertex> Vertices;
        std::vector<int> Indices;
        TextureSize Output;
        void Reset();
    };

    static bool SameCommand(const Frame& a, const Command& x, const Frame& b, const Command& y);
    // The area where the two frames differ; nullopt when they differ in their structure (number
    // or kind of calls, output size) and only a whole redraw will do.
    static std::optional<PixelRect> Changed(const Frame& now, const Frame& before);
    // The area grown until no textured call it touches is cut by it.
    static PixelRect Uncut(const Frame& frame, PixelRect area);
    static bool Touches(const Command& command, const PixelRect& area);
    void Replay(const Frame& frame, const PixelRect* area);

    Surface& target;
    Clip clip;
    Frame recording;
    Frame shown;
    bool shownValid = false;
    PixelRect lastDrawn;
};

} // namespace Platform::Draw
