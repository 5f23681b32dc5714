/*
 * Sets up an SDL software renderer over a surface in memory and copies the surface out as an
 * opaque RGBA picture.
 */
#include "platform/frontend/SoftwareCanvas.h"

#include <SDL.h>
#include <cstring>
#include <stdexcept>
#include <string>

namespace Platform::Frontend {

SoftwareCanvas::SoftwareCanvas(int width, int height) : width(width), height(height) {
    if (width <= 0 || height <= 0) {
        throw std::runtime_error("a picture needs a positive size");
    }
    // RGBA32 puts the bytes in the order R, G, B, A on any platform, which lets Capture copy rows
    // unchanged.
    surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) {
        throw std::runtime_error(std::string("cannot make a picture surface: ") + SDL_GetError());
    }
    renderer = SDL_CreateSoftwareRenderer(surface);
    if (renderer == nullptr) {
        // The destructor does not run when a constructor throws, so the surface has to be freed
        // here.
        SDL_FreeSurface(surface);
        throw std::runtime_error(std::string("cannot make the software renderer: ") + SDL_GetError());
    }
}

SoftwareCanvas::~SoftwareCanvas() {
    // The renderer draws into the surface and therefore goes first.
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}

RgbaImage SoftwareCanvas::Capture() const {
    SDL_RenderFlush(renderer);
    RgbaImage image{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
    const auto* source = static_cast<const std::uint8_t*>(surface->pixels);
    // Rows are copied one by one because the surface's pitch may be larger than width * 4.
    for (int y = 0; y < height; ++y) {
        std::memcpy(&image.Pixels[static_cast<std::size_t>(y) * width * 4],
                    source + static_cast<std::ptrdiff_t>(y) * surface->pitch,
                    static_cast<std::size_t>(width) * 4);
    }
    // The surface's alpha is whatever blending left there; a picture of the screen is opaque.
    for (std::size_t i = 3; i < image.Pixels.size(); i += 4) {
        image.Pixels[i] = 255;
    }
    return image;
}

} // namespace Platform::Frontend
