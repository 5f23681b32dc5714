/*
 * Collects clears and triangle batches into shared vertex, index and command arrays, and hands
 * them to the page's script in one call when Flush runs. Textures and text bypass those arrays:
 * they go to the script at once and come back as ids that later batches refer to. Drawing
 * therefore appears after Flush, which also runs early when a texture is freed or 16-bit indices
 * would run out. Text sizes are kept in a bounded cache, so a repeated question does not cross
 * into JavaScript again.
 */
#include "platform/browser/WebGlSurface.h"

#include <emscripten.h>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

// The JavaScript half lives in js/surface.js (Module.zimbleSurface).
// clang-format off
EM_JS(int, zimble_surface_open, (), { return Module.zimbleSurface.open() ? 1 : 0; });
// The pointers are byte addresses in the module's memory, while HEAP32 is indexed by 4-byte ints,
// hence the shift by two.
EM_JS(void, zimble_surface_size, (int* width, int* height), {
    const size = Module.zimbleSurface.size();
    HEAP32[width >> 2] = size[0];
    HEAP32[height >> 2] = size[1];
});
EM_JS(int, zimble_surface_texture, (int width, int height, const void* rgba), {
    return Module.zimbleSurface.texture(width, height, HEAPU8.subarray(rgba, rgba + width * height * 4));
});
EM_JS(void, zimble_surface_free, (int texture), { Module.zimbleSurface.free(texture); });
// The three subarrays are views of the module's memory, not copies, and Flush empties the vectors
// behind them right after the call, so the script has to finish reading before it returns.
// Vertices are passed as bytes, indices as 16-bit units and commands as 32-bit units, which gives
// each its own shift.
EM_JS(void, zimble_surface_draw, (const void* vertices, int vertexCount, const void* indices, int indexCount,
                                   const int* commands, int commandCount), {
    Module.zimbleSurface.draw(HEAPU8.subarray(vertices, vertices + vertexCount * 20),
                              HEAPU16.subarray(indices >> 1, (indices >> 1) + indexCount),
                              HEAP32.subarray(commands >> 2, (commands >> 2) + commandCount * 3));
});
// The text travels with its length because a string_view need not end in a zero byte.
EM_JS(int, zimble_surface_text, (const char* text, int length, int pixelSize, int bold, int italic, int wrapWidth,
                                 int align, int* width, int* height), {
    const drawn = Module.zimbleSurface.text(UTF8ToString(text, length), pixelSize, bold, italic, wrapWidth, align);
    HEAP32[width >> 2] = drawn.width;
    HEAP32[height >> 2] = drawn.height;
    return drawn.texture;
});
EM_JS(void, zimble_surface_measure, (const char* text, int length, int pixelSize, int bold, int italic, int* width,
                                     int* height), {
    const size = Module.zimbleSurface.measure(UTF8ToString(text, length), pixelSize, bold, italic);
    HEAP32[width >> 2] = size[0];
    HEAP32[height >> 2] = size[1];
});
// clang-format on

namespace Platform::Browser {

static_assert(sizeof(Draw::Vertex) == 20, "js/surface.js reads vertices as 20-byte records");

WebGlSurface::WebGlSurface() {
    if (zimble_surface_open() == 0) {
        throw std::runtime_error("this browser gives the page no WebGL");
    }
}

Draw::TextureSize WebGlSurface::OutputSize() const {
    Draw::TextureSize size;
    zimble_surface_size(&size.Width, &size.Height);
    return size;
}

void WebGlSurface::Clear(Draw::Rgba8 color) {
    // Red 255, green 128, blue 0 packs to 0xFF8000; alpha is not carried. The entry sits in the
    // same list as the draws, so its place among them is kept.
    commands.push_back({ClearCommand, (color.R << 16) | (color.G << 8) | color.B, 0});
}

// Needs at least width * height pixels in argb, since the script's view spans width * height * 4
// bytes whatever the span's size. A pixel 0xFF102030 becomes the bytes 10 20 30 FF.
Draw::TextureId WebGlSurface::MakeTexture(int width, int height, std::span<const std::uint32_t> argb) {
    // WebGL takes bytes in R, G, B, A order.
    std::vector<std::uint8_t> rgba(argb.size() * 4);
    for (std::size_t i = 0; i < argb.size(); ++i) {
        rgba[i * 4] = static_cast<std::uint8_t>(argb[i] >> 16);
        rgba[i * 4 + 1] = static_cast<std::uint8_t>(argb[i] >> 8);
        rgba[i * 4 + 2] = static_cast<std::uint8_t>(argb[i]);
        rgba[i * 4 + 3] = static_cast<std::uint8_t>(argb[i] >> 24);
    }
    return static_cast<Draw::TextureId>(zimble_surface_texture(width, height, rgba.data()));
}

void WebGlSurface::FreeTexture(Draw::TextureId texture) {
    if (texture != 0) {
        Flush(); // a gathered call may still draw with it
        zimble_surface_free(static_cast<int>(texture));
    }
}

void WebGlSurface::Triangles(Draw::TextureId texture, std::span<const Draw::Vertex> added,
                             std::span<const int> addedIndices) {
    // 65535 + 1 = 65536 vertices, the number a 16-bit index can tell apart. A single batch above
    // that is not drawn, as flushing first would not make it fit.
    constexpr std::size_t MostVertices = std::numeric_limits<std::uint16_t>::max() + std::size_t{1};
    if (added.empty() || addedIndices.empty() || added.size() > MostVertices) {
        return;
    }
    // With 65000 vertices gathered, 600 more would make 65600, so the gathered ones go out first.
    // This has to happen before base and first are read, because both restart at 0 after a flush.
    if (vertices.size() + added.size() > MostVertices) {
        Flush(); // a 16-bit index reaches no further
    }
    const auto base = static_cast<int>(vertices.size());
    vertices.insert(vertices.end(), added.begin(), added.end());
    const auto first = static_cast<std::int32_t>(indices.size());
    for (const int index : addedIndices) {
        // The caller's indices count from its own first vertex; with 100 vertices already
        // gathered, index 2 becomes 102.
        indices.push_back(static_cast<std::uint16_t>(base + index));
    }
    const auto id = static_cast<std::int32_t>(texture);
    const auto count = static_cast<std::int32_t>(addedIndices.size());
    // Extends the previous draw when it has the same texture and ends where this one starts: {5,
    // 0, 6} followed by six more indices on texture 5 becomes {5, 0, 12}. A clear in between
    // carries ClearCommand as its texture and so breaks the run, which keeps the painting order.
    if (!commands.empty() && commands.back().Texture == id &&
        commands.back().First + commands.back().Count == first) {
        commands.back().Count += count;
    } else {
        commands.push_back({id, first, count});
    }
}

void WebGlSurface::Flush() {
    if (commands.empty()) {
        return;
    }
    zimble_surface_draw(vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                        static_cast<int>(indices.size()), reinterpret_cast<const int*>(commands.data()),
                        static_cast<int>(commands.size()));
    // The three arrays are emptied together, since commands hold offsets into indices and indices
    // hold offsets into vertices.
    vertices.clear();
    indices.clear();
    commands.clear();
}

Draw::TextImage WebGlSurface::MakeText(std::string_view text, int pixelSize, bool bold, bool italic,
                                       int wrapWidth, Draw::TextAlign align) {
    Draw::TextImage image;
    image.Texture = static_cast<Draw::TextureId>(
        zimble_surface_text(text.data(), static_cast<int>(text.size()), pixelSize, bold, italic, wrapWidth,
                            static_cast<int>(align), &image.Width, &image.Height));
    return image;
}

Draw::TextureSize WebGlSurface::MeasureText(std::string_view text, int pixelSize, bool bold, bool italic) {
    // Bounded: texts that change (a clock) would otherwise pile up.
    constexpr std::size_t MostMeasured = 1024;
    std::string key;
    key.reserve(text.size() + 8);
    // Size 24, bold, upright and "Hi" give the key "24buHi". The letter after the digits ends the
    // number, so a text that itself starts with digits cannot be mistaken for another size.
    key.append(std::to_string(pixelSize)).push_back(bold ? 'b' : 'r');
    key.push_back(italic ? 'i' : 'u');
    key.append(text);
    if (const auto found = measured.find(key); found != measured.end()) {
        return found->second;
    }
    Draw::TextureSize size;
    zimble_surface_measure(text.data(), static_cast<int>(text.size()), pixelSize, bold, italic, &size.Width,
                           &size.Height);
    // Emptied as a whole before the insert, so the map holds at most 1024 entries; texts still in
    // use are simply measured again.
    if (measured.size() >= MostMeasured) {
        measured.clear();
    }
    measured.emplace(std::move(key), size);
    return size;
}

} // namespace Platform::Browser
