#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace Tavrin::Zimble::App {

// The folder the player loads its scenes, resources and clips from, first found of:
// $ZIMBLE_ASSETS_DIR; ../share/zimble next to the running executable (installed as
// <prefix>/bin/zimble, and the build tree keeps the same layout); $ZIMBLE_SOURCE_DIR/assets;
// ./assets. Nothing is compiled in, so an installed or moved player finds its own copy.
std::filesystem::path FindAssetsFolder();

// Empty when the folder looks like the player's assets (it has the scene build list); otherwise
// a sentence saying what is wrong and how to point the player at the right folder.
std::optional<std::string> AssetsFolderProblem(const std::filesystem::path& folder);

} // namespace Tavrin::Zimble::App
