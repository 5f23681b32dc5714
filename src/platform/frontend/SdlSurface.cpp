/*
 * Carries out drawing calls on an SDL renderer and makes text images with SDL_ttf. Textures are
 * known outside by number: MakeTexture and MakeText register theirs through Keep, Triangles looks
 * the number up, and FreeTexture or the destructor destroys what is behind it. Text becomes an
 * ordinary texture and is drawn through Triangles like any other. Blending is the resting state of
 * the renderer, and Clear restores it.
 */
#include "platform/frontend/SdlSurface.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <string>
#include <vector>

namespace Platform::Frontend {

using Draw::TextAlign;
using Draw::TextureId;

SdlSurface::SdlSurface(SDL_Renderer* renderer, FontSet& fonts) : renderer(renderer), fonts(fonts) {
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
}

// SDL destroys a renderer's textures along with it, so this object must go before the renderer
// does.
SdlSurface::~SdlSurface() {
    for (auto& [id, texture] : textures) {
        SDL_DestroyTexture(texture);
    }
}

Draw::TextureSize SdlSurface::OutputSize() const {
    Draw::TextureSize size;
    SDL_GetRendererOutputSize(renderer, &size.Width, &size.Height);
    return size;
}

void SdlSurface::Clear(Draw::Rgba8 color) {
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, color.R, color.G, color.B, color.A);
    SDL_RenderClear(renderer);
    // Triangles without a texture use the renderer's own blend mode, so leaving it off would make
    // translucent shapes opaque.
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
}

// Takes ownership of the texture. A failed creation arrives as null and gives 0, a number never
// handed out for a real texture since counting starts at 1.
TextureId SdlSurface::Keep(SDL_Texture* texture) {
    if (texture == nullptr) {
        return 0;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    const TextureId id = next++;
    textures.emplace(id, texture);
    return id;
}

TextureId SdlSurface::MakeTexture(int width, int height, std::span<const std::uint32_t> argb) {
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, width, height);
    if (texture != nullptr) {
        // The last argument is the row size in bytes, 4 per pixel; argb must hold width * height
        // values.
        SDL_UpdateTexture(texture, nullptr, argb.data(), width * 4);
    }
    return Keep(texture);
}

void SdlSurface::FreeTexture(TextureId texture) {
    // Unknown or already freed numbers are ignored.
    if (auto it = textures.find(texture); it != textures.end()) {
        SDL_DestroyTexture(it->second);
        textures.erase(it);
    }
}

void SdlSurface::Triangles(TextureId texture, std::span<const Draw::Vertex> vertices,
                           std::span<const int> indices) {
    std::vector<SDL_Vertex> sdl(vertices.size());
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const Draw::Vertex& v = vertices[i];
        sdl[i] = SDL_Vertex{{v.X, v.Y}, {v.Color.R, v.Color.G, v.Color.B, v.Color.A}, {v.U, v.V}};
    }
    // A number that is not registered, 0 included, draws with the vertex colours alone.
    SDL_Texture* sdlTexture = nullptr;
    if (auto it = textures.find(texture); it != textures.end()) {
        sdlTexture = it->second;
    }
    SDL_RenderGeometry(renderer, sdlTexture, sdl.data(), static_cast<int>(sdl.size()), indices.data(),
                       static_cast<int>(indices.size()));
}

Draw::TextImage SdlSurface::MakeText(std::string_view text, int pixelSize, bool bold, bool italic,
                                     int wrapWidth, TextAlign align) {
    TTF_Font* font = fonts.Get(pixelSize, bold, italic);
    // A string_view need not end in a zero byte, which SDL_ttf relies on.
    const std::string owned(text);
    // White leaves the colour to the vertices, which multiply the texture when it is drawn.
    const SDL_Color white{255, 255, 255, 255};
    SDL_Surface* surface = nullptr;
    if (wrapWidth > 0) {
        // The alignment stays set on the font, so it is set again before each wrapped text.
        TTF_SetFontWrappedAlign(font, align == TextAlign::Left    ? TTF_WRAPPED_ALIGN_LEFT
                                      : align == TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                  : TTF_WRAPPED_ALIGN_CENTER);
        surface = TTF_RenderUTF8_Blended_Wrapped(font, owned.c_str(), white, static_cast<Uint32>(wrapWidth));
    } else {
        surface = TTF_RenderUTF8_Blended(font, owned.c_str(), white);
    }
    if (surface == nullptr) {
        return {};
    }
    Draw::TextImage image;
    image.Width = surface->w;
    image.Height = surface->h;
    // The texture has its own copy of the pixels, so the surface can be freed at once.
    image.Texture = Keep(SDL_CreateTextureFromSurface(renderer, surface));
    SDL_FreeSurface(surface);
    return image;
}

// Measures a single line; wrapping as in MakeText is not taken into account.
Draw::TextureSize SdlSurface::MeasureText(std::string_view text, int pixelSize, bool bold, bool italic) {
    Draw::TextureSize size;
    const std::string owned(text);
    TTF_SizeUTF8(fonts.Get(pixelSize, bold, italic), owned.c_str(), &size.Width, &size.Height);
    return size;
}

} // namespace Platform::Frontend
