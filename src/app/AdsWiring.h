#pragma once

#include "platform/draw/Overlay.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Platform::Runtime {
class Engine;
}
namespace Platform::Sdk {
class AdNetwork;
}

namespace Tavrin::Zimble::App {

// How the player sets up the ad network, remote configuration and cloud stand-ins.
struct StandInOptions {
    // The remote document's address; empty: the bundled assets/remoteconfig/default.json.
    std::string RemoteConfigAddress;
    // Share of ad requests that fill, 0 to 1, and game seconds until the network answers.
    double AdFill = 1.0;
    double AdLatencySeconds = 1.0;
    // A dependency status the cloud check answers instead of Available (0..7).
    std::optional<int> CloudStatus;
    std::uint32_t Seed = 1;
    // Headless runs have nobody to close an interstitial: it closes itself after a few seconds.
    bool Headless = true;
    // Push messaging keeps the install's token and its drop folder in DataDir/push.
    std::filesystem::path DataDir;
};

// Installs the stand-ins as the SDKs' shared instances, then the service providers of the two
// composition roots and the game's remote-value and interstitial calls. Main thread, after the
// engine exists and before the boot scene loads.
void ConnectAdsAndRemoteConfig(Platform::Runtime::Engine& engine, const StandInOptions& options);

// True once remote configuration has handled its first fetch from now on (or never will, the cloud
// check being forced to fail): the headless player's start gate.
std::function<bool()> RemoteConfigSettled(const StandInOptions& options);

// The banner strip and the interstitial, for the front end.
std::shared_ptr<Platform::Draw::OverlaySource>
MakeAdOverlaySource(std::shared_ptr<Platform::Sdk::AdNetwork> network);

// What a window shows of the stand-ins. With someone to close it, a shown interstitial no longer
// closes by itself.
Platform::Draw::OverlaySources WindowOverlays();

} // namespace Tavrin::Zimble::App
