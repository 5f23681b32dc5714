/*
 * Records drawing calls into one frame and, in Finish, compares them one by one with the frame
 * last drawn. Finish then skips the target, replays a clipped part or replays everything,
 * depending on what Changed reports. After drawing, the two frames swap roles, so the recorded one
 * becomes the reference for the next comparison. A caller issues the frame's calls first and
 * Finish last; until then the target receives no clears or triangles.
 */
#include "platform/draw/FrameRecorder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace Platform::Draw {

namespace {

bool SameColor(Rgba8 a, Rgba8 b) {
    return a.R == b.R && a.G == b.G && a.B == b.B && a.A == b.A;
}

// Compares exactly, so the smallest shift of a vertex counts as a change.
bool SameVertex(const Vertex& a, const Vertex& b) {
    return a.X == b.X && a.Y == b.Y && a.U == b.U && a.V == b.V && SameColor(a.Color, b.Color);
}

// Past a third of the output, clipping saves less than it costs.
constexpr double PartialShare = 1.0 / 3.0;

// Whole pixels around a float rectangle, with one more on every side for anti-aliased edges, within
// the output; empty when it lies off the output.
PixelRect WholePixels(float left, float top, float right, float bottom, TextureSize output) {
    // A left edge of 10.4 gives 9 and a right edge of 20.2 gives 22, so the width is 13. The edges
    // must be finite, as converting infinity to int is undefined; both callers keep clears, with
    // their infinite bounds, away from here.
    const int x0 = std::max(0, static_cast<int>(std::floor(left)) - 1);
    const int y0 = std::max(0, static_cast<int>(std::floor(top)) - 1);
    const int x1 = std::min(output.Width, static_cast<int>(std::ceil(right)) + 1);
    const int y1 = std::min(output.Height, static_cast<int>(std::ceil(bottom)) + 1);
    if (x1 <= x0 || y1 <= y0) {
        // A zero Width is the mark for "nothing" that Changed, Uncut and Finish test.
        return PixelRect{};
    }
    return PixelRect{x0, y0, x1 - x0, y1 - y0};
}

} // namespace

// Shared edges count as touching: an area from 10 to 15 is touched by a call that starts at 15.
// Erring this way replays a call too many rather than leaving a gap.
bool FrameRecorder::Touches(const Command& command, const PixelRect& area) {
    return command.Right >= static_cast<float>(area.X) &&
           command.Left <= static_cast<float>(area.X + area.Width) &&
           command.Bottom >= static_cast<float>(area.Y) &&
           command.Top <= static_cast<float>(area.Y + area.Height);
}

// Clearing a vector keeps its capacity, so later frames can record without allocating afresh.
// Output stays, because Finish sets it before it is read.
void FrameRecorder::Frame::Reset() {
    Commands.clear();
    Vertices.clear();
    Indices.clear();
}

void FrameRecorder::Clear(Rgba8 color) {
    Command command;
    command.IsClear = true;
    command.ClearColor = color;
    // Infinite bounds make Touches true for whatever area is replayed, so a clear takes part in
    // partial redraws too.
    command.Left = command.Top = -std::numeric_limits<float>::infinity();
    command.Right = command.Bottom = std::numeric_limits<float>::infinity();
    recording.Commands.push_back(command);
}

void FrameRecorder::Triangles(TextureId texture, std::span<const Vertex> vertices,
                              std::span<const int> indices) {
    Command command;
    command.Texture = texture;
    // The offsets are taken before the data is appended below. Indices are stored as given,
    // relative to the batch's own first vertex, which is what Replay hands on with the matching
    // slice of vertices.
    command.FirstVertex = recording.Vertices.size();
    command.VertexCount = vertices.size();
    command.FirstIndex = recording.Indices.size();
    command.IndexCount = indices.size();
    // Starts inside out so that the first vertex sets all four edges. A batch without vertices
    // stays that way and touches no area.
    command.Left = command.Top = std::numeric_limits<float>::infinity();
    command.Right = command.Bottom = -std::numeric_limits<float>::infinity();
    for (const auto& vertex : vertices) {
        command.Left = std::min(command.Left, vertex.X);
        command.Top = std::min(command.Top, vertex.Y);
        command.Right = std::max(command.Right, vertex.X);
        command.Bottom = std::max(command.Bottom, vertex.Y);
    }
    recording.Commands.push_back(command);
    recording.Vertices.insert(recording.Vertices.end(), vertices.begin(), vertices.end());
    recording.Indices.insert(recording.Indices.end(), indices.begin(), indices.end());
}

// Compares the contents and not the offsets, so a batch still matches when an earlier one in its
// frame has grown or shrunk. The counts are checked before std::equal because it is given no end
// for the second range and would otherwise read past it.
bool FrameRecorder::SameCommand(const Frame& a, const Command& x, const Frame& b, const Command& y) {
    if (x.IsClear || y.IsClear) {
        return x.IsClear == y.IsClear && SameColor(x.ClearColor, y.ClearColor);
    }
    return x.Texture == y.Texture && x.VertexCount == y.VertexCount && x.IndexCount == y.IndexCount &&
           std::equal(a.Vertices.begin() + static_cast<std::ptrdiff_t>(x.FirstVertex),
                      a.Vertices.begin() + static_cast<std::ptrdiff_t>(x.FirstVertex + x.VertexCount),
                      b.Vertices.begin() + static_cast<std::ptrdiff_t>(y.FirstVertex), SameVertex) &&
           std::equal(a.Indices.begin() + static_cast<std::ptrdiff_t>(x.FirstIndex),
                      a.Indices.begin() + static_cast<std::ptrdiff_t>(x.FirstIndex + x.IndexCount),
                      b.Indices.begin() + static_cast<std::ptrdiff_t>(y.FirstIndex));
}

// Calls are paired by position, so an added or removed call means a whole redraw even if the
// others are the same.
std::optional<PixelRect> FrameRecorder::Changed(const Frame& now, const Frame& before) {
    if (now.Output.Width != before.Output.Width || now.Output.Height != before.Output.Height ||
        now.Commands.size() != before.Commands.size()) {
        return std::nullopt;
    }
    float left = std::numeric_limits<float>::infinity();
    float top = left;
    float right = -left;
    float bottom = -left;
    for (std::size_t i = 0; i < now.Commands.size(); ++i) {
        const Command& x = now.Commands[i];
        const Command& y = before.Commands[i];
        if (SameCommand(now, x, before, y)) {
            continue;
        }
        if (x.IsClear || y.IsClear) {
            return std::nullopt;
        }
        // Takes in both the old and the new bounds: a shape that moved from 100-150 to 300-350
        // gives 100-350, since its old place has to be repainted as well.
        left = std::min({left, x.Left, y.Left});
        top = std::min({top, x.Top, y.Top});
        right = std::max({right, x.Right, y.Right});
        bottom = std::max({bottom, x.Bottom, y.Bottom});
    }
    if (left > right) {
        return PixelRect{}; // the same frame
    }
    const PixelRect area = WholePixels(left, top, right, bottom, now.Output);
    // A change that lies wholly off the output comes back empty, and Finish then treats the frame
    // as already shown.
    return area.Width == 0 ? area : Uncut(now, area);
}

PixelRect FrameRecorder::Uncut(const Frame& frame, PixelRect area) {
    // A renderer's clip does not cut a stretched texture faithfully: SDL's software renderer maps
    // the clipped part back to a rounded source rectangle, so a nine-slice's stretched middle
    // shifts or vanishes. Every textured call the area touches is therefore drawn whole; plain
    // colour (the backdrop, a clear) is cut exactly and may stay larger than the area.
    for (bool grown = true; grown;) {
        grown = false;
        for (const Command& command : frame.Commands) {
            if (command.IsClear || command.Texture == 0 || !Touches(command, area)) {
                continue;
            }
            const PixelRect whole =
                WholePixels(command.Left, command.Top, command.Right, command.Bottom, frame.Output);
            const int right = std::max(area.X + area.Width, whole.X + whole.Width);
            const int bottom = std::max(area.Y + area.Height, whole.Y + whole.Height);
            const PixelRect both{std::min(area.X, whole.X), std::min(area.Y, whole.Y), 0, 0};
            // Without the Width test, a call lying off the output would yield an empty rectangle
            // at 0, 0 and drag the area to the top left corner.
            if (whole.Width != 0 && (both.X < area.X || both.Y < area.Y || right > area.X + area.Width ||
                                     bottom > area.Y + area.Height)) {
                area = PixelRect{both.X, both.Y, right - both.X, bottom - both.Y};
                grown = true;
            }
        }
    }
    return area;
}

// A null area replays the whole frame. With an area, calls are picked by their bounds but passed
// on whole; the cutting is left to the clip that Finish has set.
void FrameRecorder::Replay(const Frame& frame, const PixelRect* area) {
    const std::span<const Vertex> vertices(frame.Vertices);
    const std::span<const int> indices(frame.Indices);
    for (const Command& command : frame.Commands) {
        if (area != nullptr && !Touches(command, *area)) {
            continue;
        }
        if (command.IsClear && area != nullptr) {
            // A clear ignores the clip: an opaque rectangle of its colour over the area instead.
            const float l = static_cast<float>(area->X);
            const float t = static_cast<float>(area->Y);
            const float r = l + static_cast<float>(area->Width);
            const float b = t + static_cast<float>(area->Height);
            const Vertex corners[] = {{l, t, command.ClearColor, 0, 0},
                                      {r, t, command.ClearColor, 0, 0},
                                      {r, b, command.ClearColor, 0, 0},
                                      {l, b, command.ClearColor, 0, 0}};
            // Two triangles that share the diagonal from top left to bottom right. Texture 0
            // stands for plain colour.
            const int quad[] = {0, 1, 2, 0, 2, 3};
            target.Triangles(0, corners, quad);
        } else if (command.IsClear) {
            target.Clear(command.ClearColor);
        } else {
            target.Triangles(command.Texture, vertices.subspan(command.FirstVertex, command.VertexCount),
                             indices.subspan(command.FirstIndex, command.IndexCount));
        }
    }
}

bool FrameRecorder::Finish(bool force) {
    // Read here so that a resize shows up as a difference in Changed and leads to a whole redraw.
    recording.Output = target.OutputSize();
    const PixelRect whole{0, 0, recording.Output.Width, recording.Output.Height};
    std::optional<PixelRect> changed;
    // When forced, or with no valid earlier frame, changed stays empty and the last branch below
    // draws everything.
    if (!force && shownValid) {
        changed = Changed(recording, shown);
    }
    bool drawn = true;
    if (changed && changed->Width == 0) {
        drawn = false; // nothing to do: the output already shows this frame
    } else if (changed && clip &&
               static_cast<double>(changed->Width) * changed->Height <
                   PartialShare * static_cast<double>(whole.Width) * whole.Height) {
        clip(&*changed);
        Replay(recording, &*changed);
        // The clip has to be lifted again, or the next whole redraw would be confined to this
        // area.
        clip(nullptr);
        lastDrawn = *changed;
    } else {
        Replay(recording, nullptr);
        lastDrawn = whole;
    }
    if (drawn) {
        // Swapped rather than copied: recording now holds the older frame's arrays, which Reset
        // empties for reuse. When nothing was drawn, shown stays the reference, as it still
        // describes the pixels on the output.
        std::swap(recording, shown);
        shownValid = true;
    }
    recording.Reset();
    return drawn;
}

} // namespace Platform::Draw
