/*
 * Finds the folder the player loads its assets from and explains a bad one. The scene build list
 * is the marker in both steps: FindAssetsFolder tests the candidates for it, and
 * AssetsFolderProblem checks the final choice, which may be a folder that failed the test.
 */
#include "app/AssetsFolder.h"

#include <cstdlib>
#include <system_error>

namespace Tavrin::Zimble::App {

namespace {

constexpr const char* BuildList = "scenes/build.json";

// An unreadable or missing path counts as having no assets; the error_code overload keeps it from
// throwing.
bool HasAssets(const std::filesystem::path& folder) {
    std::error_code error;
    return std::filesystem::is_regular_file(folder / BuildList, error);
}

// A variable set to nothing gives the same empty path as an unset one.
std::filesystem::path Environment(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr ? std::filesystem::path(value) : std::filesystem::path();
}

} // namespace

std::filesystem::path FindAssetsFolder() {
    // An explicit choice is kept even when it is wrong, so the error names it.
    if (auto chosen = Environment("ZIMBLE_ASSETS_DIR"); !chosen.empty()) {
        return chosen;
    }
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        // Two levels up from the executable: /opt/bin/zimble leads to /opt/share/zimble.
        const auto installed = executable.parent_path().parent_path() / "share" / "zimble";
        if (HasAssets(installed)) {
            return installed;
        }
    }
    if (auto source = Environment("ZIMBLE_SOURCE_DIR"); !source.empty() && HasAssets(source / "assets")) {
        return source / "assets";
    }
    if (HasAssets("assets")) {
        return "assets";
    }
    // Nothing matched, so the installed location is returned unproven, for AssetsFolderProblem to
    // name.
    return error ? std::filesystem::path("assets")
                 : executable.parent_path().parent_path() / "share" / "zimble";
}

std::optional<std::string> AssetsFolderProblem(const std::filesystem::path& folder) {
    if (HasAssets(folder)) {
        return std::nullopt;
    }
    std::error_code error;
    const bool exists = std::filesystem::is_directory(folder, error);
    return "no game assets in " + folder.string() +
           (exists ? " (it has no " + std::string(BuildList) + ")" : " (no such folder)") +
           "; set ZIMBLE_ASSETS_DIR to the folder holding scenes/ and Resources/";
}

} // namespace Tavrin::Zimble::App
