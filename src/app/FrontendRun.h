#pragma once

#include "app/HeadlessDriver.h"
#include "app/PlayerOptions.h"
#include "app/PlayerRuntime.h"

#include <optional>

namespace Tavrin::Zimble::App {

// True when this build has the desktop front end.
bool HasFrontend();
// True when this build has the front end and a window system is named (DISPLAY, WAYLAND_DISPLAY).
bool HasDisplay();

// Plays in a window (with the scripted player in `driver` when -autoplay or -games ask for it),
// plays a -script headless, or writes the requested screenshot, when the front end is built and the
// options ask for it; empty when the run is the plain headless one (-headless -autoplay).
std::optional<int> RunWithFrontend(PlayerRuntime& runtime, const PlayerOptions& options,
                                   DriverOptions driver);

} // namespace Tavrin::Zimble::App
