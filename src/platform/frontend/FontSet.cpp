/*
 * Looks up both font files at construction, then opens a face the first time a size and style are
 * asked for and keeps it open until the set is destroyed. Get picks the path, opens it and stores
 * the handle in a map that owns it, so callers must neither close a font nor use it after the set
 * is gone. Failures surface as FontError.
 */
#include "platform/frontend/FontSet.h"

#include <SDL_ttf.h>
#include <algorithm>
#include <cstdlib>

namespace Platform::Frontend {

namespace {

// TTF_Init counts its calls, so it runs only when SDL_ttf is not started yet.
void EnsureTtf() {
    if (TTF_WasInit() == 0 && TTF_Init() != 0) {
        throw FontError(std::string("cannot start the font renderer: ") + TTF_GetError());
    }
}

// The first folder holding the file wins. The error_code overload makes an unreadable folder count
// as a miss instead of ending the search with an exception.
std::filesystem::path Find(const std::vector<std::filesystem::path>& folders, const char* file) {
    for (const auto& folder : folders) {
        std::error_code error;
        if (std::filesystem::is_regular_file(folder / file, error)) {
            return folder / file;
        }
    }
    std::string searched;
    for (const auto& folder : folders) {
        searched += (searched.empty() ? "" : ", ") + folder.string();
    }
    throw FontError(std::string("font ") + file + " not found (searched: " + searched +
                    "); install the package fonts-dejavu-core or set ZIMBLE_FONT_DIR");
}

} // namespace

std::vector<std::filesystem::path> FontSet::DefaultFolders() {
    std::vector<std::filesystem::path> folders;
    // A variable set to an empty string counts as unset.
    if (const char* dir = std::getenv("ZIMBLE_FONT_DIR"); dir != nullptr && *dir != '\0') {
        folders.emplace_back(dir);
    }
    if (const char* source = std::getenv("ZIMBLE_SOURCE_DIR"); source != nullptr && *source != '\0') {
        folders.push_back(std::filesystem::path(source) / "assets" / "fonts");
    }
    folders.emplace_back("assets/fonts");
    folders.emplace_back("/usr/share/fonts/truetype/dejavu");
    folders.emplace_back("/usr/share/fonts/dejavu");
    folders.emplace_back("/usr/local/share/fonts");
    return folders;
}

FontSet::FontSet() : FontSet(DefaultFolders()) {}

// Both paths are found before the body runs, so a missing face throws before SDL_ttf is started.
FontSet::FontSet(std::vector<std::filesystem::path> searchFolders)
    : regular(Find(searchFolders, RegularFile)), bold(Find(searchFolders, BoldFile)) {
    EnsureTtf();
}

FontSet::~FontSet() {
    for (auto& [key, font] : open) {
        TTF_CloseFont(font);
    }
}

TTF_Font* FontSet::Get(int pixelSize, bool boldFace, bool italic) {
    // Clamped before the key is built: sizes 1 and 4 share one entry.
    pixelSize = std::clamp(pixelSize, 4, 512);
    const auto key = std::make_tuple(pixelSize, boldFace, italic);
    if (auto found = open.find(key); found != open.end()) {
        return found->second;
    }
    const auto& path = boldFace ? bold : regular;
    TTF_Font* font = TTF_OpenFont(path.c_str(), pixelSize);
    if (font == nullptr) {
        throw FontError("cannot open the font " + path.string() + ": " + TTF_GetError());
    }
    // Light hinting keeps the glyphs' shapes and gives the same pixels on every renderer.
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    if (italic) {
        TTF_SetFontStyle(font, TTF_STYLE_ITALIC);
    }
    // Stored only once opened and styled, so a failed open leaves no entry and the next call tries
    // again.
    open.emplace(key, font);
    return font;
}

} // namespace Platform::Frontend
