#pragma once

#include "app/PlayerOptions.h"
#include "app/PlayerRuntime.h"

#include <optional>

namespace Tavrin::Zimble::App {

// True when this build has the desktop front end.
bool HasFrontend();

// Plays in a window, or writes the requested screenshot, when the front end is built and the
// options ask for it; empty when the run should be headless instead (no front end, -headless, or no
// display to open a window on).
std::optional<int> RunWithFrontend(PlayerRuntime& runtime, const PlayerOptions& options);

} // namespace Tavrin::Zimble::App
