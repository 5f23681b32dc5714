#pragma once

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using TTF_Font = struct _TTF_Font;

namespace Platform::Frontend {

class FontError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The game's two faces (DejaVu Sans, regular and bold), found at run time and opened per pixel size.
// Search order: $ZIMBLE_FONT_DIR, assets/fonts under $ZIMBLE_SOURCE_DIR or the working directory,
// then the Debian font folders.
class FontSet {
public:
    static constexpr const char* RegularFile = "DejaVuSans.ttf";
    static constexpr const char* BoldFile = "DejaVuSans-Bold.ttf";

    // Throws FontError naming the folders searched (and the package to install) when a face is missing.
    FontSet();
    explicit FontSet(std::vector<std::filesystem::path> searchFolders);
    FontSet(const FontSet&) = delete;
    FontSet& operator=(const FontSet&) = delete;
    ~FontSet();

    static std::vector<std::filesystem::path> DefaultFolders();

    // Pixel sizes are clamped to 4..512; italics are slanted by the font renderer. Throws FontError
    // when the face cannot be opened.
    TTF_Font* Get(int pixelSize, bool bold, bool italic = false);
    const std::filesystem::path& RegularPath() const { return regular; }
    const std::filesystem::path& BoldPath() const { return bold; }

private:
    std::filesystem::path regular;
    std::filesystem::path bold;
    std::map<std::tuple<int, bool, bool>, TTF_Font*> open;
};

} // namespace Platform::Frontend
