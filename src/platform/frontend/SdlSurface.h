/*
 * Declares the SDL implementation of the drawing surface, which owns the textures it creates and
 * hands out numbers for them, while the renderer and the fonts are borrowed and must outlive it.
 */
#pragma once

// Internal to the front end (includes SDL).

#include "platform/draw/Surface.h"
#include "platform/frontend/FontSet.h"

#include <unordered_map>

struct SDL_Renderer;
struct SDL_Texture;

namespace Platform::Frontend {

// The drawing surface over an SDL renderer (window or software picture), text through SDL_ttf.
class SdlSurface final : public Draw::Surface {
public:
    SdlSurface(SDL_Renderer* renderer, FontSet& fonts);
    // Copying is ruled out because the destructor destroys the textures, and two copies would
    // destroy them twice.
    SdlSurface(const SdlSurface&) = delete;
    SdlSurface& operator=(const SdlSurface&) = delete;
    ~SdlSurface() override;

    Draw::TextureSize OutputSize() const override;
    void Clear(Draw::Rgba8 color) override;
    Draw::TextureId MakeTexture(int width, int height, std::span<const std::uint32_t> argb) override;
    void FreeTexture(Draw::TextureId texture) override;
    void Triangles(Draw::TextureId texture, std::span<const Draw::Vertex> vertices,
                   std::span<const int> indices) override;
    Draw::TextImage MakeText(std::string_view text, int pixelSize, bool bold, bool italic, int wrapWidth,
                             Draw::TextAlign align) override;
    Draw::TextureSize MeasureText(std::string_view text, int pixelSize, bool bold, bool italic) override;

private:
    Draw::TextureId Keep(SDL_Texture* texture);

    SDL_Renderer* renderer;
    FontSet& fonts;
    std::unordered_map<Draw::TextureId, SDL_Texture*> textures;
    // Starts at 1, since 0 means no texture. Numbers are counted up and not reused after a free,
    // so a stale one does not reach a newer texture.
    Draw::TextureId next = 1;
};

} // namespace Platform::Frontend
