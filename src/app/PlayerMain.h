#pragma once

#include "platform/engine/Application.h"

namespace Tavrin::Zimble::App {

// The player's whole run, for the executable of one target: zimble is the Android build,
// zimble-ios the iOS one. The target is the runtime platform every library asks.
int PlayerMain(int argc, char** argv, Platform::Runtime::RuntimePlatform target);

} // namespace Tavrin::Zimble::App
