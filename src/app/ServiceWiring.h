#pragma once

#include "app/AdsWiring.h"

namespace Platform::Runtime {
class Engine;
}

namespace Tavrin::Zimble::App {

// Connects the services that live above the game's framework folders: the ad adapter and policy,
// the cloud adapter and remote configuration (BaseInit / SoundboardInit service providers) and the
// remote value, session count, rate-us and interstitial calls of the game (GameServices). Each is
// connected where its folder exists; what is not connected is skipped by the game.
void ConnectServices(Platform::Runtime::Engine& engine, const StandInOptions& standIns);

} // namespace Tavrin::Zimble::App
