#pragma once

#include "platform/frontend/PngWriter.h"

#include <memory>

struct SDL_Renderer;
struct SDL_Surface;

namespace Platform::Frontend {

// An SDL software renderer drawing into memory: needs no video driver, gives the same pixels on
// every run. The base of screenshots and drawing tests.
class SoftwareCanvas {
public:
    // Throws std::runtime_error when SDL cannot make the surface or the renderer.
    SoftwareCanvas(int width, int height);
    SoftwareCanvas(const SoftwareCanvas&) = delete;
    SoftwareCanvas& operator=(const SoftwareCanvas&) = delete;
    ~SoftwareCanvas();

    SDL_Renderer* Renderer() const { return renderer; }
    int Width() const { return width; }
    int Height() const { return height; }
    // The pixels drawn so far (pending drawing is flushed first).
    RgbaImage Capture() const;

private:
    int width;
    int height;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
};

} // namespace Platform::Frontend
